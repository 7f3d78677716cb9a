// Shortcuts a product's layout uses to put parameter controls into a view.
#pragma once

#include "kit/ui/toolkit/knob.h"
#include "kit/ui/toolkit/toggle.h"
#include "kit/ui/toolkit/view.h"

namespace kit::ui {

// A compact knob showing the parameter's name, in `rect`.
Knob* addKnob(View& view, Plugin& plugin, uint32_t paramId, Rect rect);

struct ToggleKnob {
    Toggle* toggle;
    Knob* knob;
};
// A toggle across the top of `area` and a compact knob at its bottom.
ToggleKnob addToggleKnob(View& view, Plugin& plugin, uint32_t knobId, uint32_t toggleId, Rect area);

}  // namespace kit::ui
