// Text between CLAP (UTF-8) and VST3 (UTF-16 in int16_t arrays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit::vst3 {

// Writes `text` into `out` (room for `capacity` units), cut at a whole
// character and always terminated. Malformed UTF-8 becomes U+FFFD.
void toUtf16(std::string_view text, int16_t* out, size_t capacity);

// Reads a terminated UTF-16 text of at most `capacity` units. Unpaired
// surrogates become U+FFFD.
std::string toUtf8(const int16_t* text, size_t capacity);

// Copies `text` into a char field of `capacity` bytes, cut at a whole UTF-8
// character and always terminated.
void copyUtf8(std::string_view text, char* out, size_t capacity);

}  // namespace kit::vst3
