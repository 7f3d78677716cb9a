/*
 * Turns a loaded CLAP plug-in into a PluginModel, the plain data the Turtle writers work from.
 * describe fills in the descriptor, audio layout and controls, taking each control's symbol from
 * the saved state text. addPresets then loads the presets one after another and reads the
 * parameter values back, in the same index order as the controls, so it needs a model that
 * describe has filled. Both stop at the first problem and leave one line in *error.
 */
#include "plugin_model.h"

#include "clap_extras.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace lv2ttl {
namespace {

// Accepts what LV2 allows as a port symbol: letters, digits and underscores, not starting with a
// digit. "hits_only" passes; "2x" and "" fail. The casts matter because the ctype functions are
// undefined for negative char values.
bool isSymbol(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The parameter keys, in parameter order, as the plug-in's state text
// writes them: one "key=value" line per parameter right after the header.
std::optional<std::vector<std::string>> stateKeys(kithost::Instance& plugin, uint32_t count) {
    kithost::MemoryOutStream state;
    if (!plugin.saveState(state)) return std::nullopt;
    std::istringstream lines(state.text());
    std::string line;
    std::getline(lines, line);  // the header
    std::vector<std::string> keys;
    // The count is tested before getline, so lines after the last parameter are never looked at.
    while (keys.size() < count && std::getline(lines, line)) {
        const size_t eq = line.find('=');
        // The split is at the first '=', so a value may itself contain one.
        if (eq == std::string::npos || !isSymbol(line.substr(0, eq))) return std::nullopt;
        keys.push_back(line.substr(0, eq));
    }
    if (keys.size() != count) return std::nullopt;
    return keys;
}

// The unit, from how the plug-in writes the parameter's largest value.
const char* unitOf(const std::string& text) {
    // "20 kHz" and "900 Hz" both give hz; the prefix belongs to the text form only.
    if (endsWith(text, "kHz") || endsWith(text, " Hz")) return "hz";
    if (endsWith(text, " %")) return "pc";
    if (endsWith(text, " dB")) return "db";
    if (endsWith(text, " ms")) return "ms";
    if (endsWith(text, " s")) return "s";
    return nullptr;
}

}  // namespace

std::optional<PluginModel> describe(kithost::Instance& plugin, std::string* error) {
    const clap_plugin_descriptor* d = plugin.descriptor();
    PluginModel m;
    if (!d->url || !d->url[0]) {
        *error = "the plug-in names no url, which would be its LV2 URI";
        return std::nullopt;
    }
    m.uri = d->url;
    m.name = d->name ? d->name : "";
    m.vendor = d->vendor ? d->vendor : "";
    m.description = d->description ? d->description : "";
    for (const char* const* f = d->features; f && *f; ++f) m.features.push_back(*f);

    const auto in = plugin.audioPortInfo(0, true);
    const auto out = plugin.audioPortInfo(0, false);
    m.layout.inputs = in ? in->channel_count : 0;
    m.layout.outputs = out ? out->channel_count : 0;
    m.inputName = in ? in->name : "";
    m.outputName = out ? out->name : "";

    const uint32_t count = plugin.paramCount();
    const auto keys = stateKeys(plugin, count);
    if (!keys) {
        *error = "the plug-in's state text does not start with one key per parameter";
        return std::nullopt;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const auto info = plugin.paramInfo(i);
        // An infinity or NaN has no form as a Turtle decimal, and a finite maximum also bounds the
        // scale point loop below.
        if (!info || !std::isfinite(info->min_value) || !std::isfinite(info->max_value) ||
            !std::isfinite(info->default_value)) {
            *error = "parameter " + std::to_string(i) + " has no usable range";
            return std::nullopt;
        }
        Control c;
        c.symbol = (*keys)[i];
        c.name = info->name;
        c.min = info->min_value;
        c.max = info->max_value;
        c.defaultValue = info->default_value;
        c.automatable = (info->flags & CLAP_PARAM_IS_AUTOMATABLE) != 0;
        if (info->flags & CLAP_PARAM_IS_ENUM) {
            c.kind = ControlKind::Enumeration;
            // Starts at the first whole number in the range: 0 to 2 gives points 0, 1 and 2.
            for (double v = std::ceil(c.min); v <= c.max; ++v)
                c.scalePoints.push_back({plugin.valueToText(info->id, v).value_or(""), v});
        } else if ((info->flags & CLAP_PARAM_IS_STEPPED) && c.min == 0 && c.max == 1) {
            // Enumerations are tested first, so a two-value one keeps its labels instead of
            // becoming a toggle.
            c.kind = ControlKind::Toggle;
        } else {
            c.unit = unitOf(plugin.valueToText(info->id, c.max).value_or(""));
            // A logarithmic scale has no place for zero or negative values, hence the test on the
            // minimum.
            c.logarithmic = c.unit && std::string(c.unit) == "hz" && c.min > 0;
        }
        m.controls.push_back(std::move(c));
    }
    // pluginTtl indexes controls up to this count, so it must equal controls.size().
    m.layout.params = count;
    return m;
}

bool addPresets(kithost::Instance& plugin, const std::vector<std::string>& names,
                PluginModel& model, std::string* error) {
    const auto* load = plugin.extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    for (const std::string& name : names) {
        // Without the extension the first name fails, while an empty list still succeeds.
        if (!load ||
            !load->from_location(plugin.plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                 nullptr, name.c_str())) {
            *error = "the plug-in has no factory preset \"" + name + "\"";
            return false;
        }
        // Read back straight after the load, as the next load replaces these values. On a later
        // failure the presets already added stay in the model.
        Preset preset{name, {}};
        for (uint32_t i = 0; i < plugin.paramCount(); ++i)
            preset.values.push_back(plugin.paramValue(plugin.paramInfo(i)->id).value_or(0.0));
        model.presets.push_back(std::move(preset));
    }
    return true;
}

}  // namespace lv2ttl
