/*
 * Holds the current palette pointer and looks roles up through it on each call, so a new palette
 * shows at the next lookup.
 */
#include "kit/ui/toolkit/colours.h"

namespace kit::ui {
namespace {

const Palette* current = nullptr;

}  // namespace

const Palette& currentPalette() {
    return current ? *current : *findPalette("example");
}

void setCurrentPalette(const Palette* palette) {
    // Only the pointer is kept: the palette must live while it is current.
    current = palette;
}

uint32_t roleColour(Role r) {
    const Palette& p = currentPalette();
    switch (r) {
        case Role::Accent:
            return p.accent;
        case Role::AccentBright:
            return p.accentBright;
        case Role::AccentDim:
            return p.accentDim;
        case Role::AccentText:
            return p.accentText;
        case Role::OnAccent:
            return p.onAccent;
    }
    return p.accent;
}

}  // namespace kit::ui
