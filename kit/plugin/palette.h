// Named editor colour sets. A product picks one by name at creation; the
// editor paints its accents from the five roles (see kit/ui/toolkit/colours.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kit {

struct Palette {
    std::string_view name;
    // 0x00RRGGBB each.
    uint32_t accent;
    uint32_t accentBright;
    uint32_t accentDim;
    uint32_t accentText;
    uint32_t onAccent;
};

std::span<const Palette> palettes();
// The palette with that name, else the neutral "example" one.
const Palette* findPalette(std::string_view name);

}  // namespace kit
