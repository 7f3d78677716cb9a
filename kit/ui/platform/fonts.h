// The seven fonts compiled into the plug-in, loaded into a NanoVG context.
#pragma once

struct NVGcontext;

namespace kit::ui {

// Loads every font in order, each named font followed by its fallback.
bool loadFonts(NVGcontext* vg);

}  // namespace kit::ui
