/*
 * Reads the plug-in's parameters into a table and answers from it, converting values between the
 * plug-in's range and 0..1. read fills the records and their units side by side, and the
 * conversions and describe work on a record from that table. Both conversions ask the plug-in's
 * position extension first and fall back to a straight line over the range when it is absent or
 * declines.
 */
#include "adapters/vst3/param_map.h"

#include "clap_extras.h"
#include "adapters/vst3/utf16.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kit::vst3 {
namespace {

bool stepped(const clap_param_info& info) {
    return (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
}

// The unit in "<number> <unit>", else nothing.
std::string unitOf(const char* text) {
    // "-6 dB" gives "dB". "Low cut" gives nothing, because the text before the first space must be
    // a number in full, and so does "20 ", with nothing after the space.
    const char* space = std::strchr(text, ' ');
    if (!space || space == text || space[1] == '\0') return {};
    double number = 0.0;
    const std::from_chars_result read = std::from_chars(text, space, number);
    if (read.ec != std::errc() || read.ptr != space) return {};
    return space + 1;
}

}  // namespace

void ParamMap::read(const clap_plugin* plugin, const clap_plugin_params* params,
                    const kit_clap_plugin_param_position* position) {
    plugin_ = plugin;
    position_ = position;
    infos_.clear();
    units_.clear();
    if (!params) return;
    const uint32_t n = params->count(plugin);
    infos_.reserve(n);
    units_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        clap_param_info info{};
        // A parameter that cannot be read is left out, so positions in this table can differ from
        // the plug-in's own indices.
        if (!params->get_info(plugin, i, &info)) continue;
        char text[128] = {};
        const bool shown =
            params->value_to_text(plugin, info.id, info.min_value, text, sizeof text);
        text[sizeof text - 1] = '\0';
        // Both lists grow together, so describe can look up a unit by its record's position.
        infos_.push_back(info);
        units_.push_back(shown ? unitOf(text) : std::string());
    }
}

const clap_param_info* ParamMap::at(size_t index) const {
    return index < infos_.size() ? &infos_[index] : nullptr;
}

const clap_param_info* ParamMap::find(clap_id id) const {
    for (const clap_param_info& info : infos_)
        if (info.id == id) return &info;
    return nullptr;
}

double ParamMap::toNormalised(const clap_param_info& info, double plain) const {
    if (!std::isfinite(plain)) return 0.0;
    double position = 0.0;
    if (position_ && position_->to_position(plugin_, info.id, plain, &position))
        return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
    const double range = info.max_value - info.min_value;
    // Catches an empty range, which would divide by zero, and a range that is not a number. From 0
    // to 200, a plain 50 gives 0.25.
    if (!(range > 0.0)) return 0.0;
    return std::clamp((plain - info.min_value) / range, 0.0, 1.0);
}

double ParamMap::toPlain(const clap_param_info& info, double normalised) const {
    const double t = std::isfinite(normalised) ? std::clamp(normalised, 0.0, 1.0) : 0.0;
    double plain = 0.0;
    // A finite answer from the plug-in is returned as it is, neither clamped nor rounded; any
    // other falls through to the linear mapping.
    if (position_ && position_->from_position(plugin_, info.id, t, &plain) && std::isfinite(plain))
        return plain;
    plain = info.min_value + t * (info.max_value - info.min_value);
    // On a stepped 0..3 range, 0.5 gives 1.5, which rounds to 2.
    return stepped(info) ? std::round(plain) : plain;
}

void ParamMap::describe(const clap_param_info& info, v3_param_info* out) const {
    std::memset(out, 0, sizeof *out);
    out->param_id = info.id;
    toUtf16(info.name, out->title, std::size(out->title));
    toUtf16(info.name, out->short_title, std::size(out->short_title));
    toUtf16(units_[indexOf(info)].c_str(), out->units, std::size(out->units));
    // Counts the steps between values: a stepped 0..3 range has four values and 3 steps. 0 stands
    // for a continuous parameter.
    out->step_count =
        stepped(info) ? int32_t(std::lround(std::max(0.0, info.max_value - info.min_value))) : 0;
    out->default_normalised_value = toNormalised(info, info.default_value);
    out->unit_id = 0;  // the root unit
    int32_t flags = 0;
    if (info.flags & CLAP_PARAM_IS_AUTOMATABLE) flags |= V3_PARAM_CAN_AUTOMATE;
    if (info.flags & CLAP_PARAM_IS_READONLY) flags |= V3_PARAM_READ_ONLY;
    if (info.flags & CLAP_PARAM_IS_PERIODIC) flags |= V3_PARAM_WRAP_AROUND;
    if (info.flags & CLAP_PARAM_IS_HIDDEN) flags |= V3_PARAM_IS_HIDDEN;
    if (info.flags & CLAP_PARAM_IS_BYPASS) flags |= V3_PARAM_IS_BYPASS;
    if (stepped(info) && (info.flags & CLAP_PARAM_IS_ENUM)) flags |= V3_PARAM_IS_LIST;
    out->flags = flags;
}

}  // namespace kit::vst3
