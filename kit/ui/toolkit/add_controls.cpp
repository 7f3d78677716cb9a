/*
 * Creates controls, hands them to the view and returns plain pointers that do not own them.
 */
#include "kit/ui/toolkit/add_controls.h"

#include <memory>

namespace kit::ui {

Knob* addKnob(View& view, Plugin& plugin, uint32_t paramId, Rect rect) {
    Knob* knob = view.add(std::make_unique<Knob>(plugin, paramId, rect, true));
    knob->entry = &view.entry();
    return knob;
}

ToggleKnob addToggleKnob(View& view, Plugin& plugin, uint32_t knobId, uint32_t toggleId,
                         Rect area) {
    Toggle* toggle =
        view.add(std::make_unique<Toggle>(plugin, toggleId, Rect{area.x, area.y, area.w, 32}));
    const float h = Knob::kCompact.height;
    // Placed from the bottom edge up; an area lower than 32 + h makes knob and toggle overlap.
    Knob* knob = addKnob(view, plugin, knobId, {area.x, area.y + area.h - h, area.w, h});
    return {toggle, knob};
}

}  // namespace kit::ui
