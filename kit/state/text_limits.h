// The longest texts the plug-in reads, one limit per kind wherever the text
// comes from (a host's stream, a preset file, a host's or the editor's
// name). Longer ones are refused before they are read whole.
#pragma once

#include <cstddef>

namespace kit {

// A whole state text: a project's, with room for the other A/B slot's
// escaped document beside the current setting.
inline constexpr std::size_t kMaxStateTextBytes = 4 << 20;
// A preset file, factory preset or user file.
inline constexpr std::size_t kMaxPresetFileBytes = 1 << 20;
// A preset name: what one file name can hold.
inline constexpr std::size_t kMaxPresetNameBytes = 255;

}  // namespace kit
