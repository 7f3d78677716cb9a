#include "kit/ui/toolkit/knob.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/indication_marks.h"
#include "kit/ui/toolkit/param_steps.h"
#include "kit/ui/toolkit/value_entry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::ui {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Clockwise from the positive x axis: 0 at the lower left, 1 at the lower right.
float angle(double t) {
    return 0.75f * kPi + 1.5f * kPi * static_cast<float>(t);
}

}  // namespace

Knob::Knob(Plugin& owner, uint32_t paramId, Rect area, bool small, std::string caption)
    : Control(owner, paramId, area),
      compact(small),
      label(std::move(caption)),
      valueBoxWidth(std::min(area.w, 36.0f)) {}

double Knob::position() const {
    return toNormalised(*info, plugin.value(info->id));
}

bool Knob::twoSided() const {
    const ParamInfo d = plugin.displayInfo(*info);
    return d.kind == ParamKind::Pan || (d.min < 0 && std::abs(d.max + d.min) < d.max * 1e-9);
}

Rect Knob::valueBox() const {
    const float cx = bounds.x + bounds.w / 2;
    return {std::round(cx - valueBoxWidth / 2), bounds.y + geometry().dial + 4,
            std::round(valueBoxWidth), 20};
}

void Knob::draw(NVGcontext* vg) {
    const Geometry& g = geometry();
    const float cx = bounds.x + bounds.w / 2;
    const float cy = bounds.y + g.dial / 2;
    const float r = g.dial / 2 - g.stroke / 2;
    const double value = plugin.value(info->id);
    const double v = toNormalised(*info, value);

    nvgBeginPath(vg);
    nvgArc(vg, cx, cy, r, angle(0), angle(1), NVG_CW);
    nvgLineCap(vg, NVG_BUTT);
    nvgStrokeWidth(vg, g.stroke);
    nvgStrokeColor(vg, rgb(colour::hairline));
    nvgStroke(vg);

    const double origin = twoSided() ? toNormalised(plugin.displayInfo(*info), 0.0) : 0.0;
    const float from = angle(std::min(v, origin)), to = angle(std::max(v, origin));
    if (to - from > 0.001f) {
        nvgBeginPath(vg);
        nvgArc(vg, cx, cy, r, from, to, NVG_CW);
        nvgStrokeColor(vg, role(pressed || hovered ? Role::AccentBright : Role::Accent));
        nvgStroke(vg);
    }

    if (plugin.modulation(info->id) != 0.0) drawModulation(vg, cx, cy, r, v);

    nvgBeginPath(vg);
    nvgCircle(vg, cx, cy, g.capRadius);
    nvgFillColor(vg, rgb(colour::buttonFace));
    nvgFill(vg);

    const float a = angle(v);
    const float inner = 0.3f * g.capRadius, outer = g.capRadius - g.pointerWidth;
    nvgBeginPath(vg);
    nvgMoveTo(vg, cx + inner * std::cos(a), cy + inner * std::sin(a));
    nvgLineTo(vg, cx + outer * std::cos(a), cy + outer * std::sin(a));
    nvgLineCap(vg, NVG_ROUND);
    nvgStrokeWidth(vg, g.pointerWidth);
    nvgStrokeColor(vg, rgb(colour::primaryText));
    nvgStroke(vg);

    valueBoxWidth = std::min(valueBoxWidthOf(vg, plugin, *info), bounds.w);
    const Rect box = valueBox();
    fillValueBox(vg, box);
    if (editBuffer) {
        drawValueEntry(vg, box, *editBuffer, entry && entry->replaceOnType);
    } else {
        drawText(vg, box.x + box.w / 2, box.y + 10, plugin.valueText(*info, value), kValueFont,
                 kValueSize, role(pressed ? Role::AccentBright : Role::AccentText),
                 NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    }

    // The host's marks beside the dial's top: mapped at the left, automated at the right.
    if (const ParamIndication* shown = plugin.indication(info->id); shown && shown->any())
        drawIndicationMarks(vg, *shown, {cx - g.dial / 2 - 6.5f, bounds.y + 4.5f},
                            {cx + g.dial / 2 + 6.5f, bounds.y + 4.5f});

    shownLabel = label.empty() ? std::string(info->name) : label;
    drawLabel(vg, cx, box.y + 24, shownLabel, rgb(colour::secondaryText),
              NVG_ALIGN_CENTER | NVG_ALIGN_TOP);
}

// The host's modulation: a thin arc inside the track from the set value to
// the one heard, and a dot on the track where the heard value sits.
void Knob::drawModulation(NVGcontext* vg, float cx, float cy, float r, double v) const {
    const Geometry& g = geometry();
    const double heard = toNormalised(*info, plugin.modulatedValue(info->id));
    const float inner = r - g.stroke;
    const float from = angle(std::min(v, heard)), to = angle(std::max(v, heard));
    if (to - from > 0.001f) {
        nvgBeginPath(vg);
        nvgArc(vg, cx, cy, inner, from, to, NVG_CW);
        nvgLineCap(vg, NVG_BUTT);
        nvgStrokeWidth(vg, g.pointerWidth);
        nvgStrokeColor(vg, role(Role::AccentText));
        nvgStroke(vg);
    }
    const float a = angle(heard);
    nvgBeginPath(vg);
    nvgCircle(vg, cx + r * std::cos(a), cy + r * std::sin(a), g.stroke * 0.75f);
    nvgFillColor(vg, rgb(colour::primaryText));
    nvgFill(vg);
}

void Knob::press(Point pos, bool) {
    lastPointer = pos;
    plugin.beginGesture(info->id);
    gestureOpen_ = true;
}

// Each step starts from the stored value, so travel past an end is not kept.
// Only a press turns: after a double click's reset the held button does not.
void Knob::drag(Point pos, bool fine) {
    if (!gestureOpen_) return;
    const double step = (lastPointer.y - pos.y) / (fine ? kFineDragTravel : kDragTravel);
    lastPointer = pos;
    plugin.setFromEditor(info->id, fromNormalised(*info, position() + step));
}

// The View also releases after a double click, whose gesture is already complete.
void Knob::release() {
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    plugin.endGesture(info->id);
}

bool Knob::doubleClick() {
    plugin.beginGesture(info->id);
    plugin.setFromEditor(info->id, info->defaultValue);
    plugin.endGesture(info->id);
    return true;
}

void Knob::scroll(float dy, bool fine) {
    stepByWheel(plugin, *info, dy, fine);
}

bool Knob::editableAt(Point pos) const {
    return valueBox().contains(pos);
}

std::string Knob::editText() const {
    return plugin.valueText(*info, plugin.value(info->id));
}

void Knob::commitEdit(std::string_view text) {
    plugin.setFromText(info->id, text);
}

// A knob could take a modulation source dragged onto it, where the plug-in
// offers one for this parameter.
bool Knob::acceptsPayload(const DragPayload& payload) const {
    return payload.kind == "modulation" && plugin.modulationFor(info->id) != nullptr;
}

}  // namespace kit::ui
