/*
 * Turns the texts in Options into calls on a hosted plug-in. applySettings runs the steps and
 * stops at the first that fails; what was applied before that stays in the plug-in. Each failing
 * step writes *error itself, so the callers only pass the false on. Parameter names and
 * command-line keys both go through paramKey before they are compared, and the list of known keys
 * in the error message is spelled by the same rule.
 */
#include "plugin_settings.h"

#include "clap_extras.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace render {
namespace {

// A state larger than this is no state file.
constexpr uintmax_t kMaxStateBytes = 16 << 20;

std::string inQuotes(std::string_view text) {
    return std::string("\"").append(text).append("\"");
}

bool loadStateFile(kithost::Instance& plugin, const std::string& path, std::string* error) {
    const std::string what = "cannot read state file " + inQuotes(path) + ": ";
    std::error_code ec;
    // A directory gives false with ec clear, while a failed lookup sets ec; hence the two
    // messages.
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = what + (ec ? ec.message() : "not a file");
        return false;
    }
    // The size is checked before the buffer is allocated. A file of exactly 16777216 bytes still
    // passes.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxStateBytes) {
        *error = what + (ec ? ec.message() : "larger than 16 MB");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        *error = what + std::strerror(errno);
        return false;
    }
    if (!plugin.loadState(bytes)) {
        *error = "the plug-in refused the state in " + inQuotes(path);
        return false;
    }
    return true;
}

std::string knownKeys(const kithost::Instance& plugin) {
    std::string keys;
    for (uint32_t i = 0; i < plugin.paramCount(); ++i) {
        std::optional<clap_param_info> info = plugin.paramInfo(i);
        if (!info) continue;
        if (!keys.empty()) keys += ", ";
        keys += paramKey(info->name);
    }
    return keys;
}

}  // namespace

bool loadPreset(kithost::Instance& plugin, const std::string& name, std::string* error) {
    const auto* presetLoad =
        plugin.extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    if (!presetLoad) {
        *error = "the plug-in cannot load presets by name";
        return false;
    }
    // The preset lives inside the plug-in, so there is no path to give: the location is null and
    // the name serves as the load key.
    if (!presetLoad->from_location(plugin.plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                   nullptr, name.c_str())) {
        *error = "unknown preset " + inQuotes(name);
        return false;
    }
    return true;
}

std::string paramKey(std::string_view name) {
    std::string key;
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    for (char c : name) key += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// If two parameter names reduce to the same key, the one with the lower index wins.
std::optional<clap_param_info> findParam(const kithost::Instance& plugin, std::string_view key) {
    const std::string wanted = paramKey(key);
    for (uint32_t i = 0; i < plugin.paramCount(); ++i) {
        std::optional<clap_param_info> info = plugin.paramInfo(i);
        if (info && paramKey(info->name) == wanted) return info;
    }
    return std::nullopt;
}

bool applySettings(kithost::Instance& plugin, const Options& options, std::string* error) {
    if (options.state && !loadStateFile(plugin, *options.state, error)) return false;
    if (options.preset && !loadPreset(plugin, *options.preset, error)) return false;
    if (options.sets.empty()) return true;

    // All keys and texts are resolved before anything is flushed: if the third --set is bad, the
    // first two do not reach the plug-in either.
    kithost::InputEventList values;
    for (const auto& [key, text] : options.sets) {
        std::optional<clap_param_info> info = findParam(plugin, key);
        if (!info) {
            *error = "unknown parameter " + inQuotes(key) + " (known: " + knownKeys(plugin) + ")";
            return false;
        }
        std::optional<double> value = plugin.textToValue(info->id, text);
        if (!value) {
            *error = "bad value " + inQuotes(text) + " for " + info->name;
            return false;
        }
        values.paramValue(0, info->id, *value);
    }
    kithost::OutputEventList ignored;
    if (!plugin.flush(values, ignored)) {
        *error = "the plug-in took no parameter values";
        return false;
    }
    return true;
}

}  // namespace render
