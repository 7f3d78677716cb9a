// strokeGlow: strokes the current path with up to two halos around the line.
#pragma once

#include <nanovg.h>

namespace kit::ui {

// glow 0 is a plain line of the given width; glow 1 adds halos 9 and 4 times as wide.
void strokeGlow(NVGcontext* vg, NVGcolor colour, float width, float glow);

}  // namespace kit::ui
