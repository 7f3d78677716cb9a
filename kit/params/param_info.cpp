/*
 * Converts parameter values between three forms: the plain number, the 0..1 position and the text
 * shown to the user. Results pass through clamp, apart from fixed answers such as a choice's
 * index, so range and whole steps are settled in one place. Text input is first stripped of spaces
 * and lower-cased, then matched against words, and only then read as a number with an optional
 * unit. The functions share no state and depend only on their arguments.
 */
#include "kit/params/param_info.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kit {
namespace {

// printf("%.Nf") without the locale.
std::string fixed(double v, int decimals) {
    // Room for the longest double: a sign, 309 digits, the point and the decimals, of which format
    // asks for at most two.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Drops white space and lower-cases ASCII letters only, without the locale; other bytes stay as
// they are. "1.5 kHz" becomes "1.5khz".
std::string normalise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isSpace(c)) continue;
        out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return out;
}

// The longest prefix of `text` that reads as a C floating-point number (as
// strtod reads it in the C locale). Returns the value and the rest.
std::optional<double> leadingNumber(std::string_view text, std::string_view* rest) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars reads no sign of its own after ours, so "+-1" fails as strtod does.
    if (p != end && (*p == '+' || *p == '-')) return std::nullopt;
    std::chars_format form = std::chars_format::general;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // from_chars takes hex digits without their "0x", so the prefix is skipped here.
        form = std::chars_format::hex;
        p += 2;
    }
    double value = 0.0;
    auto [stop, ec] = std::from_chars(p, end, value, form);
    if (stop == p) {
        // p already stands behind the "0x", so p - 1 is the "x": "0xg" gives 0 with the rest "xg".
        if (form == std::chars_format::hex) {  // "0x" alone reads as 0 followed by "x"
            *rest = std::string_view(p - 1, size_t(end - p + 1));
            return negative ? -0.0 : 0.0;
        }
        return std::nullopt;
    }
    // from_chars leaves value untouched when out of range, so the exponent's sign decides:
    // "1e-999" gives 0 and "1e999" gives infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero (as strtod gives them).
        std::string_view digits(p, size_t(stop - p));
        size_t e = digits.find_first_of(form == std::chars_format::hex ? "pP" : "eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    *rest = std::string_view(stop, size_t(end - stop));
    return negative ? -value : value;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool isStepped(const ParamInfo& info) {
    return info.kind == ParamKind::Toggle || info.kind == ParamKind::Choice;
}

// A NaN fails both comparisons and comes out unchanged, so parse and ParamSet::setValue test for
// finite values before they call this. Rounding comes after limiting, so a stepped parameter needs
// whole-number limits to stay in range.
double clamp(const ParamInfo& info, double v) {
    if (v < info.min) v = info.min;
    if (v > info.max) v = info.max;
    if (isStepped(info)) v = std::round(v);
    return v;
}

// Needs max above min, and on a log scale min above 0. From 20 to 20000, a value of 200 gives
// log(10) / log(1000), a third of the way.
double toNormalised(const ParamInfo& info, double v) {
    v = clamp(info, v);
    if (info.logScale) return std::log(v / info.min) / std::log(info.max / info.min);
    return (v - info.min) / (info.max - info.min);
}

// The last clamp catches rounding errors of pow at the ends and snaps stepped kinds: a choice from
// 0 to 3 at t = 0.5 gives 1.5, which becomes 2.
double fromNormalised(const ParamInfo& info, double t) {
    t = std::clamp(t, 0.0, 1.0);
    double v = info.logScale ? info.min * std::pow(info.max / info.min, t)
                             : info.min + (info.max - info.min) * t;
    return clamp(info, v);
}

std::string format(const ParamInfo& info, double v) {
    v = clamp(info, v);
    switch (info.kind) {
        case ParamKind::Decibels:
            if (info.minusInfinityAtMin && v <= info.min) return "-inf dB";
            // Values this small would otherwise print as "+0.0" or "-0.0".
            if (std::fabs(v) < 0.05) return "0.0 dB";
            return std::string(v < 0 ? "" : "+").append(fixed(v, 1)).append(" dB");
        case ParamKind::Percent:
            return fixed(v, 0) + " %";
        case ParamKind::Frequency:
            // Tests the rounded value, so 999.6 shows as "1.00 kHz" and not as "1000 Hz".
            if (std::round(v) < 1000) return fixed(v, 0) + " Hz";
            return fixed(v / 1000, 2) + " kHz";
        case ParamKind::Time:
            if (std::round(v) < 1000) return fixed(v, 0) + " ms";
            return fixed(v / 1000, 2) + " s";
        case ParamKind::Pan:
            if (std::fabs(v) < 0.5) return "C";
            return std::string(v < 0 ? "L" : "R").append(fixed(std::fabs(v), 0));
        case ParamKind::Toggle:
            return v > 0.5 ? "On" : "Off";
        case ParamKind::Choice: {
            // An index without a label falls through to the bare number.
            if (v >= 0 && v < double(info.choices.size()))
                return std::string(info.choices[size_t(v)]);
            return fixed(v, 0);
        }
        case ParamKind::Plain:
        default:
            return fixed(v, 2);
    }
}

std::optional<double> parse(const ParamInfo& info, std::string_view input) {
    const std::string text = normalise(input);
    if (text.empty()) return std::nullopt;

    // Refuses "inf" and "nan", which from_chars accepts, and numbers that overflow, also through
    // the unit factor below: "1e308k".
    auto finite = [&](double v) -> std::optional<double> {
        if (!std::isfinite(v)) return std::nullopt;
        return clamp(info, v);
    };

    switch (info.kind) {
        case ParamKind::Toggle:
            if (text == "on" || text == "1") return 1.0;
            if (text == "off" || text == "0") return 0.0;
            return std::nullopt;
        case ParamKind::Choice:
            // Labels are tried before numbers, so a label "2" at index 0 gives 0. Text that
            // matches none is read as an index below.
            for (size_t i = 0; i < info.choices.size(); ++i)
                if (normalise(info.choices[i]) == text) return double(i);
            break;
        case ParamKind::Decibels:
            if (text.size() > 3 && startsWith(text, "-inf")) return info.min;
            break;
        case ParamKind::Pan: {
            if (text == "c") return 0.0;
            // The side sets the sign: "L30" gives -30 and "R30" gives 30. A plain "-30" takes the
            // common path below.
            if (text[0] == 'l' || text[0] == 'r') {
                std::string_view rest;
                auto number = leadingNumber(std::string_view(text).substr(1), &rest);
                if (!number) return std::nullopt;
                return finite(text[0] == 'l' ? -*number : *number);
            }
            break;
        }
        default:
            break;
    }

    std::string_view rest;
    auto number = leadingNumber(text, &rest);
    if (!number) return std::nullopt;
    double v = *number;
    // Only the start of the rest counts: "1.5khz" gives 1500 and "2s" gives 2000, while "2ms"
    // starts with "m" and stays 2. Other trailing text is ignored.
    if (info.kind == ParamKind::Frequency && startsWith(rest, "k")) v *= 1000;
    if (info.kind == ParamKind::Time && startsWith(rest, "s")) v *= 1000;
    return finite(v);
}

}  // namespace kit
