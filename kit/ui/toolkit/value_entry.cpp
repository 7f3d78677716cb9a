/*
 * Sizes, fills and paints the box for a parameter's value, including the text being typed with its
 * selection and caret.
 */
#include "kit/ui/toolkit/value_entry.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>

namespace kit::ui {

float valueBoxWidthOf(NVGcontext* vg, const Plugin& plugin, const ParamInfo& info) {
    float widest = 0.0f;
    // Measuring the ends and the default as well keeps the width steady for most of a drag; a
    // longer current text still widens the box. Text 30 wide gives 46, and text 12 wide gets the
    // minimum of 36.
    for (double x : {plugin.value(info.id), info.min, info.max, info.defaultValue})
        widest = std::max(widest, textWidth(vg, plugin.valueText(info, x), kValueFont, kValueSize));
    return std::max(widest + 16.0f, 36.0f);
}

void fillValueBox(NVGcontext* vg, Rect box) {
    roundedRect(vg, box, 3.0f);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
}

void drawValueEntry(NVGcontext* vg, Rect box, const std::string& text, bool replaceOnType) {
    roundedRect(vg, {box.x + 0.5f, box.y + 0.5f, box.w - 1, box.h - 1}, 3.0f);
    nvgStrokeWidth(vg, 1.0f);
    nvgStrokeColor(vg, role(Role::Accent));
    nvgStroke(vg);
    nvgScissor(vg, box.x, box.y, box.w, box.h);
    const float tw = textWidth(vg, text, kValueFont, kValueSize);
    // Text, selection and caret are all placed from this one rounded left edge, so they stay
    // aligned as the centred text grows.
    const float tx = std::round(box.x + box.w / 2 - tw / 2);
    const float ty = std::round(box.y + box.h / 2 - 7);
    // Painted before the text so that the letters stay readable on top.
    if (replaceOnType && !text.empty()) {
        nvgBeginPath(vg);
        nvgRect(vg, tx - 1, ty, tw + 2, 14);
        nvgFillColor(vg, role(Role::AccentDim));
        nvgFill(vg);
    }
    drawText(vg, tx, box.y + box.h / 2, text, kValueFont, kValueSize, rgb(colour::primaryText),
             NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgBeginPath(vg);
    nvgRect(vg, tx + tw + 1, ty, 1, 14);
    nvgFillColor(vg, role(Role::Accent));
    nvgFill(vg);
    nvgResetScissor(vg);
}

}  // namespace kit::ui
