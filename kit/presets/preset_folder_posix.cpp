/*
 * Chooses the preset folder from environment variables and turns a file path back into a preset
 * name. It creates no folder, and an empty path tells callers that none could be found.
 */
#include "kit/presets/preset_library.h"

#include <cstdlib>

namespace kit {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so the next candidate is tried.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

// The temporary folder alone would lose user presets at the next reboot, so
// the user's data folder comes before it.
fs::path resolvePresetFolder(std::string_view vendorLabel, std::string_view pluginId) {
    try {
        const fs::path id{std::string(pluginId)};
        if (auto own = environment("KIT_PRESETS")) return fs::path(*own) / id;
        fs::path base;
        std::optional<std::string> data = environment("XDG_DATA_HOME");
        // A relative path would make the folder depend on the working directory, so it is dropped
        // and HOME gets its turn.
        if (data && !fs::path(*data).is_absolute()) data.reset();
        if (auto appData = environment("APPDATA")) {
            base = *appData;
        } else if (data) {
            base = *data;
        } else if (auto home = environment("HOME")) {
            base = fs::path(*home) / ".local" / "share";
        } else {
            std::error_code ec;
            base = fs::temp_directory_path(ec);
            if (ec || base.empty()) return {};
        }
        // A label with a slash in it adds two folder levels here.
        return base / fs::path(std::string(vendorLabel)) / id;
    } catch (...) {
        return {};
    }
}

std::optional<std::string> presetNameOfFile(const fs::path& file) {
    return file.stem().string();
}

}  // namespace kit
