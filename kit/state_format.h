// The state text's reader and writer: "kit-state 1" on the first line, then
// key=value lines. Keys beginning with "text." carry texts, every other
// value is a number. Numbers are written with 17 significant digits so that
// they read back bit for bit, independent of the C locale.
#pragma once

#include "kit/param_set.h"
#include "kit/state_entries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr std::string_view kStateHeader = "kit-state 1";
inline constexpr std::string_view kTextPrefix = "text.";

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
std::string writeState(const ParamSet& params, const std::vector<ExtraNumber>& numbers,
                       const std::vector<ExtraText>& texts);

// Folds a document into one line (backslash and line feed escaped, carriage
// returns dropped) and back.
std::string escapeText(std::string_view text);
std::string unescapeText(std::string_view text);

}  // namespace kit
