// "clap.preset-load": the host asks for a preset by name (factory presets
// first, then the user's) or hands over a preset file, and hears back from
// its own "clap.preset-load" what came of it.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"
#include "kit/presets/preset_file.h"
#include "kit/state/text_limits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {
namespace {

// The host's own extension under the published name or the draft's.
const kit_clap_host_preset_load* hostPresetLoad(const Plugin& plugin) {
    for (const char* id : {KIT_CLAP_EXT_PRESET_LOAD, KIT_CLAP_EXT_PRESET_LOAD_COMPAT}) {
        if (auto* ext = plugin.hostExtension<kit_clap_host_preset_load>(id)) return ext;
    }
    return nullptr;
}

// `text` on one line between double quotes, built by append: GCC 12 at -O3
// warns falsely on chained concatenations of temporaries.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += oneLineText(text);
    out += '"';
    return out;
}

// Why `name` cannot name a loaded preset, if it cannot.
std::optional<std::string> nameRefusal(std::string_view name) {
    if (name.size() > kMaxPresetNameBytes)
        return "preset name longer than " + std::to_string(kMaxPresetNameBytes) + " bytes";
    if (!isPresetName(name)) return quoted(name) + ": a preset name holds no control characters";
    return std::nullopt;
}

// Loads the preset; empty when it did, else why it did not.
std::optional<std::string> load(Plugin& plugin, uint32_t kind, const char* location,
                                const char* loadKey) {
    if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
        if (!loadKey) return "no preset name given";
        if (auto refusal = nameRefusal(loadKey)) return refusal;
        std::optional<std::string> text = plugin.findPreset(loadKey);
        if (!text) return "no preset named " + quoted(loadKey);
        if (!plugin.loadPresetText(loadKey, *text))
            return quoted(loadKey) + ": not a preset (no \"kit-state 1\" line)";
        return std::nullopt;
    }
    if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
        if (!location) return "no preset file given";
        const std::filesystem::path path = utf8Path(location);
        const std::string name = path.stem().string();
        if (auto refusal = nameRefusal(name)) return refusal;
        std::string why;
        std::optional<std::string> text = readPresetFile(path, &why);
        if (!text) return why;
        if (!plugin.loadPresetText(name, *text)) return "not a preset";
        return std::nullopt;
    }
    return "unknown location kind " + std::to_string(kind);
}

bool CLAP_ABI presetFromLocation(const clap_plugin* p, uint32_t kind, const char* location,
                                 const char* loadKey) {
    Plugin& plugin = *Plugin::from(p);
    std::optional<std::string> error;
    try {
        error = load(plugin, kind, location, loadKey);
    } catch (...) {  // out of memory: nothing loaded
        error = "out of memory";
    }
    if (const kit_clap_host_preset_load* host = hostPresetLoad(plugin)) {
        // A preset of the plug-in is named by its key, a file by its path alone.
        const char* key = kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN ? loadKey : nullptr;
        if (error)
            host->on_error(plugin.host(), kind, location, loadKey, 0, error->c_str());
        else
            host->loaded(plugin.host(), kind, location, key);
    }
    return !error;
}

}  // namespace

const kit_clap_plugin_preset_load clapPresetLoad = {guarded<presetFromLocation>};

}  // namespace kit
