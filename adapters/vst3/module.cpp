// The module's VST3 exports. The adapter reaches the plug-in only through
// the module's own CLAP entry `clap_entry` (linked into the same module and
// kept local to it) and the CLAP plug-in objects its factory makes.
#include "guarded.h"
#include "adapters/vst3/factory.h"

#include "clap_entry_use.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#define KIT_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define KIT_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

extern "C" const clap_plugin_entry clap_entry;

namespace kit::vst3 {
namespace {

std::string modulePath() {
#ifdef _WIN32
    HMODULE module = nullptr;
    char path[MAX_PATH] = {};
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&modulePath), &module))
        GetModuleFileNameA(module, path, MAX_PATH);
    return path;
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&modulePath), &info) && info.dli_fname)
        return info.dli_fname;
    return "";
#endif
}

// Entry calls and factory use come from the host's main thread.
hosting::EntryUse& entry() {
    static hosting::EntryUse use(clap_entry);
    return use;
}

bool initEntry() {
    return entry().init(modulePath().c_str());
}
bool enter() {
    return entry().enter(modulePath().c_str());
}
bool leave() {
    entry().leave();
    return true;
}

}  // namespace
}  // namespace kit::vst3

// Hosts that skip the module entry still get a working factory.
KIT_VST3_EXPORT v3_plugin_factory** GetPluginFactory() noexcept {
    return kit::guardedCall<v3_plugin_factory**>(nullptr, [] {
        if (!kit::vst3::initEntry()) return static_cast<v3_plugin_factory**>(nullptr);
        const auto* clap =
            static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
        return clap ? kit::vst3::factoryFor(clap) : nullptr;
    });
}

#ifdef _WIN32
KIT_VST3_EXPORT bool InitDll() noexcept {
    return kit::guardedCall(false, kit::vst3::enter);
}
KIT_VST3_EXPORT bool ExitDll() noexcept {
    return kit::guardedCall(false, kit::vst3::leave);
}
#else
KIT_VST3_EXPORT bool ModuleEntry(void*) noexcept {
    return kit::guardedCall(false, kit::vst3::enter);
}
KIT_VST3_EXPORT bool ModuleExit() noexcept {
    return kit::guardedCall(false, kit::vst3::leave);
}
#endif
