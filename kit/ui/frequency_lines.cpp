/*
 * Draws vertical lines on a frequency axis and lets those bound to a parameter be dragged.
 * Positions are worked out from the plug-in's current values whenever they are needed, so no copy
 * can go stale. lineAt() does the picking for hover, help and press; press then fixes dragIndex_,
 * which drag and release use until the gesture ends.
 */
#include "kit/ui/frequency_lines.h"

#include "kit/plugin.h"
#include "kit/ui/colours.h"
#include "kit/ui/drawing.h"
#include "kit/ui/trace.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

constexpr float kPickDistance = 6.0f;

}  // namespace

FrequencyLines::FrequencyLines(Plugin& plugin, Rect r, std::vector<LineSpec> lines)
    : plugin_(plugin), lines_(std::move(lines)) {
    bounds = r;
}

std::optional<Help> FrequencyLines::help() const {
    return Help{"Frequency lines",
                "Drag a line sideways to set its frequency; right-click it for Reset and the "
                "host's entries. A line without a knob is a mark."};
}

// The sign is tested before the cast, as a negative id would turn into a huge unsigned one.
double FrequencyLines::frequency(const LineSpec& line) const {
    return line.paramId < 0 ? line.freq : plugin_.value(uint32_t(line.paramId));
}

float FrequencyLines::xOf(double f) const {
    return bounds.x + float(axisPosition(f)) * bounds.w;
}

// Skips marks and hidden lines, so any index returned has a real parameter id, which the callers
// rely on. For x = 101, lines at 100 and 104 are 1 and 3 away and the first wins.
int FrequencyLines::lineAt(float x) const {
    float best = kPickDistance;
    int result = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineSpec& line = lines_[i];
        if (line.paramId < 0 || (line.visible && !line.visible())) continue;
        const float d = std::fabs(xOf(frequency(line)) - x);
        // Equal distances go to the later line, which draw() also paints on top.
        if (d <= best) {
            result = int(i);
            best = d;
        }
    }
    return result;
}

std::optional<uint32_t> FrequencyLines::parameter() const {
    const int i = lineAt(hoverPos_.x);
    if (i < 0) return std::nullopt;
    return uint32_t(lines_[i].paramId);
}

void FrequencyLines::press(Point pos, bool) {
    // The line is chosen once, so a drag keeps hold of it while crossing others.
    dragIndex_ = lineAt(pos.x);
    if (dragIndex_ >= 0) plugin_.beginGesture(uint32_t(lines_[dragIndex_].paramId));
}

void FrequencyLines::drag(Point pos, bool) {
    if (dragIndex_ < 0) return;
    const uint32_t id = uint32_t(lines_[dragIndex_].paramId);
    // Beyond either end of the axis the pointer counts as being at that end. The parameter's own
    // range then applies, which may be narrower than the axis.
    double f = axisFrequency(std::clamp((pos.x - bounds.x) / bounds.w, 0.0f, 1.0f));
    if (const ParamInfo* info = plugin_.params().find(id)) f = std::clamp(f, info->min, info->max);
    plugin_.setFromEditor(id, f);
}

void FrequencyLines::release() {
    // The gesture is ended before the index is cleared, since the index names its parameter. A
    // press that hit no line began no gesture and ends none.
    if (dragIndex_ >= 0) plugin_.endGesture(uint32_t(lines_[dragIndex_].paramId));
    dragIndex_ = -1;
}

void FrequencyLines::draw(NVGcontext* vg) {
    const int picked = hovered ? lineAt(hoverPos_.x) : -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineSpec& line = lines_[i];
        if (line.visible && !line.visible()) continue;
        const bool mark = line.paramId < 0;
        // Centred on a pixel.
        const float x = std::round(xOf(frequency(line))) + 0.5f;
        // The dragged line stays highlighted even when the pointer has left it, for instance at
        // the end of its range.
        const bool highlighted = !mark && (dragIndex_ == int(i) || picked == int(i));
        const NVGcolor c = line.colour ? line.colour() : role(Role::Accent);
        const NVGcolor ink = mark ? rgb(colour::secondaryText) : c;

        nvgBeginPath(vg);
        nvgMoveTo(vg, x, bounds.y);
        nvgLineTo(vg, x, bounds.y + bounds.h);
        nvgStrokeWidth(vg, highlighted ? 2.0f : 1.0f);
        nvgStrokeColor(vg, ink);
        nvgStroke(vg);
        if (!mark) {
            nvgBeginPath(vg);
            nvgRect(vg, x - 3.0f, bounds.y, 6.0f, 6.0f);
            nvgFillColor(vg, c);
            nvgFill(vg);
        }
        if (!line.label.empty())
            drawText(vg, x + 4, bounds.y + 10, line.label, "mono", 9.0f, ink,
                     NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    }
}

}  // namespace kit::ui
