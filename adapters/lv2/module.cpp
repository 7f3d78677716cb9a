// The module's LV2 exports. The adapter reaches the plug-in only through the
// module's own CLAP entry `clap_entry` (linked into the same module and kept
// local to it) and the CLAP plug-in objects its factory makes. The entry is
// initialised at the first descriptor request and deinitialised when the
// module is unloaded.
#include "clap_entry_use.h"
#include "guarded.h"
#include "adapters/lv2/features.h"
#include "adapters/lv2/instance.h"
#include "adapters/lv2/ui.h"
#include "lv2_port_layout.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <dlfcn.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" const clap_plugin_entry clap_entry;

namespace kit::lv2 {
namespace {

// dladdr, given the address of a function in this module, names the shared object that holds it
// rather than the host's executable.
std::string modulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&modulePath), &info) && info.dli_fname)
        return info.dli_fname;
    return "";
}

// ---- the plug-in ---------------------------------------------------------------
Instance* self(LV2_Handle handle) {
    return static_cast<Instance*>(handle);
}

LV2_State_Status stateSave(LV2_Handle handle, LV2_State_Store_Function store,
                           LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
    return self(handle)->save(store, state);
}

LV2_State_Status stateRestore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
    return self(handle)->restore(retrieve, state);
}

// The host calls these through C function pointers, which an exception must not cross; hence the
// guard around each.
const LV2_State_Interface kStateInterface = {kit::guarded<stateSave, LV2_STATE_ERR_UNKNOWN>,
                                             kit::guarded<stateRestore, LV2_STATE_ERR_UNKNOWN>};

// ---- the editor -------------------------------------------------------------------
Ui* ui(LV2UI_Handle handle) {
    return static_cast<Ui*>(handle);
}

int uiIdle(LV2UI_Handle handle) {
    return ui(handle)->idle();
}

// The type says feature handle, but this has to be the editor's own handle: the struct in
// uiExtensionData leaves its handle null, so the host passes the LV2UI_Handle it got from
// uiInstantiate.
int uiResize(LV2UI_Feature_Handle handle, int width, int height) {
    return ui(handle)->resize(width, height);
}

const LV2UI_Idle_Interface kIdleInterface = {kit::guarded<uiIdle, 1>};

// One plug-in and one editor per plug-in of the CLAP factory.
class Module {
  public:
    static Module& get() {
        static Module module;
        return module;
    }
    ~Module() { entry_.deinit(); }

    // Hosts count index up from 0 until they get null. The pointer stays valid because plugins_
    // does not change after the constructor.
    const LV2_Descriptor* plugin(uint32_t index) const {
        return index < plugins_.size() ? &plugins_[index] : nullptr;
    }
    const LV2UI_Descriptor* editor(uint32_t index) const {
        return index < editors_.size() ? &editors_[index] : nullptr;
    }
    // plugins_ and clapDescriptors_ are filled in the same order, so i names the same plug-in in
    // both. An unknown or null uri gives null, which Instance::create answers with a failed
    // instantiation.
    const clap_plugin_descriptor* descriptorFor(const char* uri) const {
        for (size_t i = 0; i < plugins_.size(); ++i)
            if (uri && std::strcmp(uri, plugins_[i].URI) == 0) return clapDescriptors_[i];
        return nullptr;
    }

  private:
    Module() {
        // The entry has to be initialised before it is asked for a factory. When that fails,
        // factory_ stays null and both lists stay empty, so the host finds no plug-in.
        if (!entry_.init(modulePath().c_str())) return;
        factory_ =
            static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
        try {
            describe();
        } catch (...) {  // out of memory: no plug-in
            // A throw can leave the lists with different lengths; clearing both keeps a
            // half-described plug-in from showing.
            plugins_.clear();
            editors_.clear();
        }
    }

    // Plug-ins without a url (which is their URI) are left out.
    void describe() {
        // Works in two passes: the first collects the usable descriptors, so that uiUris_ can get
        // its final capacity before the second takes pointers into it.
        const uint32_t count = factory_ ? factory_->get_plugin_count(factory_) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const clap_plugin_descriptor* d = factory_->get_plugin_descriptor(factory_, i);
            if (d && d->url && d->url[0]) clapDescriptors_.push_back(d);
        }
        // Short strings usually keep their characters inside the std::string object, so if uiUris_
        // had to grow, the c_str() pointers already in editors_ could dangle.
        uiUris_.reserve(clapDescriptors_.size());  // their texts stay where they are
        for (const clap_plugin_descriptor* d : clapDescriptors_) {
            uiUris_.push_back(std::string(d->url) + kUiSuffix);
            // The URI is the CLAP descriptor's own url pointer, not a copy, so it is good only as
            // long as that descriptor is.
            plugins_.push_back({d->url, kit::guarded<instantiate>, kit::guarded<connect>,
                                kit::guarded<activate>, kit::guarded<run>, kit::guarded<deactivate>,
                                kit::guarded<cleanup>, kit::guarded<extensionData>});
            editors_.push_back({uiUris_.back().c_str(), kit::guarded<uiInstantiate>,
                                kit::guarded<uiCleanup>, kit::guarded<uiPortEvent>,
                                kit::guarded<uiExtensionData>});
        }
    }

    static LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char*,
                                  const LV2_Feature* const* features) {
        // The lookup goes by the URI's text, not by the address of d, so a copy of the descriptor
        // works as well.
        const Module& m = get();
        return Instance::create(m.factory_, m.descriptorFor(d->URI), rate, features);
    }
    static void connect(LV2_Handle h, uint32_t port, void* data) { self(h)->connect(port, data); }
    static void activate(LV2_Handle h) { self(h)->activate(); }
    static void run(LV2_Handle h, uint32_t frames) { self(h)->run(frames); }
    static void deactivate(LV2_Handle h) { self(h)->deactivate(); }
    // The destructor also deactivates a plug-in the host left active.
    static void cleanup(LV2_Handle h) { delete self(h); }
    static const void* extensionData(const char* uri) {
        return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
    }

    static LV2UI_Handle uiInstantiate(const LV2UI_Descriptor*, const char*, const char*,
                                      LV2UI_Write_Function write, LV2UI_Controller controller,
                                      LV2UI_Widget* widget, const LV2_Feature* const* features) {
        // Instance access hands over the LV2_Handle that instantiate returned, so the editor calls
        // the Instance directly and must live in the same process. Without this feature there is
        // no editor.
        auto* instance =
            static_cast<Instance*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
        // For this feature the data pointer is itself the window id, not the address of one. It is
        // 0 when the host names no parent, and Ui::create receives that 0.
        const auto parent = reinterpret_cast<uintptr_t>(feature(features, LV2_UI__parent));
        if (!instance || !widget) return nullptr;
        Ui::Host host;
        host.write = write;
        host.controller = controller;
        // Resize and touch are optional: each pointer is null when the host does not offer the
        // feature.
        host.resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
        host.touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
        return Ui::create(*instance, parent, host, widget);
    }
    static void uiCleanup(LV2UI_Handle h) { delete ui(h); }
    static void uiPortEvent(LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format,
                            const void* buffer) {
        ui(h)->portEvent(port, size, format, buffer);
    }
    static const void* uiExtensionData(const char* uri) {
        static const LV2UI_Resize resize = {nullptr, kit::guarded<uiResize, 1>};
        if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
        if (std::strcmp(uri, LV2_UI__resize) == 0) return &resize;
        return nullptr;
    }

    hosting::EntryUse entry_{clap_entry};
    const clap_plugin_factory* factory_ = nullptr;
    std::vector<const clap_plugin_descriptor*> clapDescriptors_;
    // editors_ points into these strings, so they must not change after describe.
    std::vector<std::string> uiUris_;
    std::vector<LV2_Descriptor> plugins_;
    std::vector<LV2UI_Descriptor> editors_;
};

}  // namespace
}  // namespace kit::lv2

// Declared by the LV2 headers without noexcept; the guard keeps every
// exception inside.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
    // The first call to either export builds the Module. A null result looks to the host like the
    // end of the list.
    return kit::guardedCall<const LV2_Descriptor*>(
        nullptr, [index] { return kit::lv2::Module::get().plugin(index); });
}

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(
    uint32_t index) {
    // An editor has the same index as its plug-in, since describe adds the two together.
    return kit::guardedCall<const LV2UI_Descriptor*>(
        nullptr, [index] { return kit::lv2::Module::get().editor(index); });
}
