// The state text's reader and writer: "kit-state 1" on the first line, then
// key=value lines. Keys beginning with "text." carry texts, every other
// value is a number. Numbers are written with 17 significant digits so that
// they read back bit for bit, independent of the C locale.
#pragma once

#include "kit/params/param_set.h"
#include "kit/state/state_entries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr std::string_view kStateHeader = "kit-state 1";
inline constexpr std::string_view kTextPrefix = "text.";

// True when the first line is the header: "kit-state 1", then the line's
// end or a blank and anything. "kit-state 12" or "kit-state 1.1" is another
// version's, which this one cannot read.
bool hasStateHeader(std::string_view text);

// One "key=value" line after the header (its carriage return dropped).
struct StateLine {
    std::string_view key;
    std::string_view value;
    std::string_view line;
};
// Calls `visit` with each entry line of a document, in order; lines without
// "=" are none.
template <class Visit>
void forEachStateLine(std::string_view text, Visit&& visit) {
    size_t next = text.find('\n');
    while (next != std::string_view::npos) {
        const size_t begin = next + 1;
        next = text.find('\n', begin);
        std::string_view line =
            text.substr(begin, next == std::string_view::npos ? next : next - begin);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            visit(StateLine{line.substr(0, eq), line.substr(eq + 1), line});
    }
}

// A key of a text entry: one that starts with the prefix (the rest may be empty).
bool isTextKey(std::string_view key);

// "%.17g" of v.
std::string formatStateNumber(double v);
// The longest number at the start of `text` (optional minus, digits with an
// optional point, optional exponent); none when it does not begin with one or
// lies outside the range of double.
std::optional<double> readStateNumber(std::string_view text);

// Sets each parameter named by a number line, collects the other numbers in
// `numbers` (emptied first) and, when `texts` is given, the text entries.
// False, and nothing touched, without the header.
bool parseState(std::string_view text, ParamSet& params, std::vector<ExtraNumber>& numbers,
                std::vector<ExtraText>* texts);
// Keys and text values are written without their line feeds, so that no
// value can break a line. `verbatim` (entry lines of another version as they
// were read, each ended by a line feed) comes last, as it stands.
std::string writeState(const ParamSet& params, const std::vector<ExtraNumber>& numbers,
                       const std::vector<ExtraText>& texts, std::string_view verbatim = {});

// Folds a document into one line (backslash and line feed escaped, carriage
// returns dropped) and back.
std::string escapeText(std::string_view text);
std::string unescapeText(std::string_view text);

}  // namespace kit
