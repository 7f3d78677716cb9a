// "clap.preset-load": the host asks for a preset by name (factory presets
// first, then the user's) or hands over a preset file.
#include "kit/clap_extensions.h"
#include "kit/plugin.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kit {
namespace {

// A file larger than this is no preset.
constexpr std::streamsize kMaxPresetBytes = 1 << 20;

// CLAP text is UTF-8; on Windows the path is then taken wide.
std::filesystem::path utf8Path(const char* text) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
}

// The whole file, or nothing when it is no regular file, cannot be read or is too large.
std::optional<std::string> readPresetFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(size_t(kMaxPresetBytes) + 1, '\0');
    file.read(text.data(), kMaxPresetBytes + 1);
    if (file.bad() || file.gcount() > kMaxPresetBytes) return std::nullopt;
    text.resize(size_t(file.gcount()));
    return text;
}

bool CLAP_ABI presetFromLocation(const clap_plugin* p, uint32_t kind, const char* location,
                                 const char* loadKey) {
    try {
        Plugin* plugin = Plugin::from(p);
        if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
            return loadKey && plugin->loadPreset(loadKey);
        if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE && location) {
            const std::filesystem::path path = utf8Path(location);
            std::optional<std::string> text = readPresetFile(path);
            return text && plugin->loadPresetText(path.stem().string(), *text);
        }
        return false;
    } catch (...) {  // out of memory: nothing loaded
        return false;
    }
}

}  // namespace

const kit_clap_plugin_preset_load clapPresetLoad = {presetFromLocation};

}  // namespace kit
