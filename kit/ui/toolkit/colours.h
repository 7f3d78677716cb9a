// The editor's colours: fixed neutrals and the five palette roles of the
// plug-in's Palette, published through a process-wide current-palette pointer
// that each Window sets at the start of its frames.
#pragma once

#include "kit/plugin/palette.h"

#include <nanovg.h>

#include <cstdint>

namespace kit::ui {

inline NVGcolor rgb(uint32_t rgb24, float alpha = 1.0f) {
    return nvgRGBAf(((rgb24 >> 16) & 0xFF) / 255.0f, ((rgb24 >> 8) & 0xFF) / 255.0f,
                    (rgb24 & 0xFF) / 255.0f, alpha);
}

namespace colour {
constexpr uint32_t background = 0x121110;       // 18, 17, 16
constexpr uint32_t panel = 0x050505;            // panels, cards, menus, value boxes, veils
constexpr uint32_t buttonFace = 0x2A2724;       // 42, 39, 36
constexpr uint32_t buttonHighlight = 0x34302C;  // 52, 48, 44
constexpr uint32_t hairline = 0x2F2B28;         // 47, 43, 40
constexpr uint32_t faint = 0x7A736B;            // 122, 115, 107
constexpr uint32_t secondaryText = 0x9B948B;    // 155, 148, 139
constexpr uint32_t primaryText = 0xECE7E1;      // 236, 231, 225
constexpr uint32_t recording = 0xE0483F;        // 224, 72, 63: the host records automation
}  // namespace colour

enum class Role { Accent = 0, AccentBright = 1, AccentDim = 2, AccentText = 3, OnAccent = 4 };

// The palette frames draw with; never null (the neutral one until set).
const Palette& currentPalette();
void setCurrentPalette(const Palette* palette);

uint32_t roleColour(Role role);
inline NVGcolor role(Role r, float alpha = 1.0f) {
    return rgb(roleColour(r), alpha);
}

}  // namespace kit::ui
