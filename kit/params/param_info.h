// The constant description of one parameter, and the pure conversions on it:
// clamping, the 0..1 knob scale, value to text and text to value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

enum class ParamKind : uint32_t {
    Plain = 0,
    Decibels = 1,
    Percent = 2,
    Frequency = 3,
    Time = 4,  // milliseconds
    Pan = 5,
    Toggle = 6,
    Choice = 7,
};

struct ParamInfo {
    uint32_t id = 0;
    std::string_view key = {};
    std::string_view name = {};
    ParamKind kind = ParamKind::Plain;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    std::span<const std::string_view> choices = {};
    bool logScale = false;
    bool minusInfinityAtMin = false;
    std::string_view help = {};
    bool hidden = false;
    // The host may modulate it (CLAP's non-destructive offset on top of the value).
    bool modulatable = false;
};

// Toggle and Choice hold whole numbers only.
bool isStepped(const ParamInfo& info);

// v limited to [min, max]; stepped kinds are then rounded half away from zero.
double clamp(const ParamInfo& info, double v);
double toNormalised(const ParamInfo& info, double v);
double fromNormalised(const ParamInfo& info, double t);

// The value as the editor and the host show it ("1.00 kHz", "50 %", "Up").
// Independent of the C locale: a host that switched LC_NUMERIC still gets points.
std::string format(const ParamInfo& info, double v);

// Reads a typed or host-supplied text; none when it cannot be read. Texts that
// read as not-a-number or infinity are refused so that no stored value can
// ever become non-finite.
std::optional<double> parse(const ParamInfo& info, std::string_view text);

}  // namespace kit
