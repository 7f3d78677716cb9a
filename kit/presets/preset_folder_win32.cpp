#include "kit/presets/preset_library.h"

#include <windows.h>

namespace kit {
namespace fs = std::filesystem;

namespace {

// Read wide, so that a folder named outside the active code page still works.
std::optional<std::wstring> environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1) return std::nullopt;  // unset, or set to nothing
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    return value;
}

// Names and ids are narrow text in the active code page.
fs::path narrowToPath(std::string_view text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), size);
    return fs::path(wide);
}

}  // namespace

fs::path resolvePresetFolder(std::string_view vendorLabel, std::string_view pluginId) {
    try {
        const fs::path id = narrowToPath(pluginId);
        if (auto own = environment(L"KIT_PRESETS")) return fs::path(*own) / id;
        fs::path base;
        if (auto appData = environment(L"APPDATA")) {
            base = *appData;
        } else {
            std::error_code ec;
            base = fs::temp_directory_path(ec);
            if (ec || base.empty()) return {};
        }
        return (base / narrowToPath(vendorLabel) / id).make_preferred();
    } catch (...) {
        return {};
    }
}

// Preset names are printable ASCII, the same in every code page: a file whose
// name holds anything else stands for no preset.
std::optional<std::string> presetNameOfFile(const fs::path& file) {
    const fs::path stem = file.stem();
    std::string name;
    for (wchar_t c : stem.native()) {
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        name += char(c);
    }
    return name;
}

}  // namespace kit
