/*
 * Draws vertical lines at frequencies and turns pointer, wheel and focus input over them into
 * parameter changes. No line keeps a value of its own: input handlers write to the plugin, and
 * drawing and picking read the value back through the same frequency-to-x mapping. A drag runs
 * from press, which picks the line and opens a gesture, to release, which closes it. The picked
 * line is remembered after release so that a double click can edit it. Drawing also records where
 * handles, labels and the entry box landed, and focus stops and edit hit tests use those records.
 */
#include "kit/ui/stage/frequency_lines.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/indication_marks.h"
#include "kit/ui/toolkit/param_steps.h"
#include "kit/ui/stage/trace.h"
#include "kit/ui/toolkit/value_entry.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

constexpr float kPickDistance = 6.0f;
// Labels and values are measured and drawn with this font and size; the two must agree or the
// placement around obstacles is off.
constexpr const char* kLabelFont = "mono";
constexpr float kLabelSize = 9.0f;

// Touching edges do not count as overlap, and an empty b overlaps nothing. Callers pass the
// keepClear rectangle as b, so an empty entry there blocks nothing.
bool overlaps(Rect a, Rect b) {
    return b.w > 0 && b.h > 0 && a.x < b.right() && b.x < a.right() && a.y < b.bottom() &&
           b.y < a.bottom();
}

}  // namespace

// The order of lines fixes their indices, which the drag, press and wheel state and the recorded
// boxes all share.
FrequencyLines::FrequencyLines(Plugin& plugin, Rect r, std::vector<LineSpec> lines)
    : plugin_(plugin), lines_(std::move(lines)) {
    bounds = r;
}

std::optional<Help> FrequencyLines::help() const {
    return Help{"Frequency lines",
                std::string("Drag a line sideways to set its frequency (Shift or Ctrl: fine), turn "
                            "the wheel over it to step it, or double-click it to type a value. "
                            "Right-click it for Reset") +
                    (plugin_.hostHasParamMenu() ? " and the host's entries" : "") +
                    ". A line without a knob is a mark."};
}

double FrequencyLines::frequency(const LineSpec& line) const {
    return line.paramId < 0 ? line.freq : plugin_.value(uint32_t(line.paramId));
}

// Null for -1, an index out of range or a mark, so callers can pass a pick result without checking
// it first.
const ParamInfo* FrequencyLines::infoOf(int line) const {
    if (line < 0 || line >= int(lines_.size()) || lines_[line].paramId < 0) return nullptr;
    return plugin_.params().find(uint32_t(lines_[line].paramId));
}

float FrequencyLines::xOf(double f) const {
    return bounds.x + float(axisPosition(f)) * bounds.w;
}

int FrequencyLines::lineAt(float x) const {
    float best = kPickDistance;
    int result = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineSpec& line = lines_[i];
        if (line.paramId < 0 || (line.visible && !line.visible())) continue;
        const float d = std::fabs(xOf(frequency(line)) - x);
        // With <= a line drawn later, and so on top, wins when two lie equally near.
        if (d <= best) {
            result = int(i);
            best = d;
        }
    }
    return result;
}

void FrequencyLines::hover(Point pos) {
    // Only a real move forgets the wheel's line; a repeated report of the same position keeps it.
    if (pos.x != hoverPos_.x || pos.y != hoverPos_.y) wheelLine_ = -1;
    hoverPos_ = pos;
}

// The line at the pointer; or, once the wheel has moved a line away from a
// pointer that has stayed put, that line, so further notches keep turning it.
int FrequencyLines::pointedLine() const {
    const int line = lineAt(hoverPos_.x);
    return line >= 0 ? line : wheelLine_;
}

std::optional<uint32_t> FrequencyLines::parameter() const {
    // Asks for the line actually under the pointer, not the one the wheel has moved away.
    const int i = lineAt(hoverPos_.x);
    if (i < 0) return std::nullopt;
    return uint32_t(lines_[i].paramId);
}

void FrequencyLines::press(Point pos, bool) {
    dragIndex_ = pressIndex_ = lineAt(pos.x);
    lastPointer_ = pos;
    // The cast is sound because lineAt skips marks, so a picked line has a parameter id of 0 or
    // more.
    if (dragIndex_ >= 0) plugin_.beginGesture(uint32_t(lines_[dragIndex_].paramId));
}

// A plain drag puts the line under the pointer; a fine one moves it from where
// it is by a fraction of the pointer's travel.
void FrequencyLines::drag(Point pos, bool fine) {
    if (dragIndex_ < 0) return;
    const LineSpec& line = lines_[dragIndex_];
    // Positions are fractions of the width: on a stage 400 wide, 10 units of fine travel shift the
    // line by 0.025 times kFineDragRatio. Going back from fine to plain makes the line jump to the
    // pointer.
    const double p =
        fine ? axisPosition(frequency(line)) + (pos.x - lastPointer_.x) / bounds.w * kFineDragRatio
             : (pos.x - bounds.x) / bounds.w;
    lastPointer_ = hoverPos_ = pos;  // at release, the value shows while the pointer is on it
    double f = axisFrequency(std::clamp(p, 0.0, 1.0));
    // The parameter's range may be narrower than the axis, so the frequency is limited a second
    // time.
    if (const ParamInfo* info = infoOf(dragIndex_)) f = std::clamp(f, info->min, info->max);
    plugin_.setFromEditor(uint32_t(line.paramId), f);
}

void FrequencyLines::release() {
    if (dragIndex_ >= 0) plugin_.endGesture(uint32_t(lines_[dragIndex_].paramId));
    // A second release then ends no gesture. pressIndex_ stays, since editing needs it.
    dragIndex_ = -1;
}

void FrequencyLines::scroll(float dy, bool fine) {
    const int line = pointedLine();
    const ParamInfo* info = infoOf(line);
    if (!info) return;
    // Set before the step, which may carry the line out of reach: with the pointer at 100 and the
    // line moved to 108, lineAt finds nothing and the next notch falls back on this.
    wheelLine_ = line;
    stepByWheel(plugin_, *info, dy, fine);
}

std::vector<FocusStop> FrequencyLines::focusStops() const {
    std::vector<FocusStop> stops;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The same test as in focusTurn; stop numbers match lines only while both skip the same
        // ones.
        if (lines_[i].paramId < 0 || (lines_[i].visible && !lines_[i].visible())) continue;
        // Where the last draw put the handle and label.
        const Top top = i < tops_.size() ? tops_[i] : Top{};
        const Rect area = top.label.w > 0 ? top.handle.united(top.label) : top.handle;
        stops.push_back({area, true});
    }
    return stops;
}

void FrequencyLines::focusTurn(size_t stop, float notches, bool fine) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].paramId < 0 || (lines_[i].visible && !lines_[i].visible())) continue;
        // Counts down over the lines that have stops. With a mark, A and B, stop 1 passes the mark
        // uncounted, uses up A and turns B.
        if (stop-- > 0) continue;
        if (const ParamInfo* info = infoOf(int(i))) stepByWheel(plugin_, *info, notches, fine);
        return;
    }
}

bool FrequencyLines::editableAt(Point pos) const {
    if (editBuffer) return entryBox_.contains(pos);
    const int line = lineAt(pos.x);
    // The first check matters: with no line here and none pressed, both indices are -1 and would
    // match.
    return line >= 0 && line == pressIndex_;
}

std::string FrequencyLines::editText() const {
    const ParamInfo* info = infoOf(pressIndex_);
    return info ? plugin_.valueText(*info, plugin_.value(info->id)) : std::string();
}

void FrequencyLines::commitEdit(std::string_view text) {
    // The text goes to the line that was pressed, wherever the pointer is now; without one it is
    // dropped.
    if (const ParamInfo* info = infoOf(pressIndex_)) plugin_.setFromText(info->id, text);
}

bool FrequencyLines::clear(Rect r) const {
    return std::none_of(keepClear.begin(), keepClear.end(), [&](Rect k) { return overlaps(r, k); });
}

// The handle at the stage's top edge and the label beside it, both moved
// down below whatever they would lie on there.
FrequencyLines::Top FrequencyLines::topOf(NVGcontext* vg, const LineSpec& line, float x) const {
    const float labelW =
        line.label.empty() ? 0.0f : textWidth(vg, line.label, kLabelFont, kLabelSize);
    Top top;
    // Each overlap has its bottom below y, so y grows every round and a rectangle once passed
    // cannot block again; the loop therefore ends. A button from 0 to 20 over a handle at 0 moves
    // the handle to 22 and the label to 32.
    for (float y = bounds.y;;) {
        top.handle = {x - 3.0f, y, 6.0f, 6.0f};
        top.label = line.label.empty() ? Rect{} : Rect{x + 4, y + 10, labelW, kLabelSize};
        float below = y;
        for (const Rect& k : keepClear)
            if (overlaps(top.handle, k) || overlaps(top.label, k))
                below = std::max(below, k.bottom() + 2);
        if (below == y) return top;
        y = below;
    }
}

void FrequencyLines::draw(NVGcontext* vg) {
    const int picked = hovered ? pointedLine() : -1;
    // Stays empty unless drawValue places an entry during this draw.
    entryBox_ = {};
    // Hidden lines keep empty boxes.
    tops_.assign(lines_.size(), Top{});
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineSpec& line = lines_[i];
        if (line.visible && !line.visible()) continue;
        const bool mark = line.paramId < 0;
        // Centred on a pixel.
        const float x = std::round(xOf(frequency(line))) + 0.5f;
        const bool highlighted = !mark && (dragIndex_ == int(i) || picked == int(i));
        const NVGcolor c = line.colour ? line.colour() : role(Role::Accent);
        const NVGcolor ink = mark ? rgb(colour::secondaryText) : c;
        const Top top = tops_[i] = topOf(vg, line, x);

        nvgBeginPath(vg);
        nvgMoveTo(vg, x, bounds.y);
        nvgLineTo(vg, x, bounds.y + bounds.h);
        nvgStrokeWidth(vg, highlighted ? 2.0f : 1.0f);
        nvgStrokeColor(vg, ink);
        nvgStroke(vg);
        if (!mark) {
            nvgBeginPath(vg);
            nvgRect(vg, top.handle.x, top.handle.y, top.handle.w, top.handle.h);
            nvgFillColor(vg, c);
            nvgFill(vg);
            const ParamInfo* info = infoOf(int(i));
            // While the host modulates it, a dotted line where the sound is.
            if (info && plugin_.modulation(info->id) != 0.0) {
                const float heard = std::round(xOf(plugin_.modulatedValue(info->id))) + 0.5f;
                nvgBeginPath(vg);
                for (float y = bounds.y + 8.0f; y < bounds.y + bounds.h; y += 6.0f) {
                    nvgMoveTo(vg, heard, y);
                    // Cuts the last dash at the stage's bottom: at height 100 it starts at 98 and
                    // ends at 100, not 101.
                    nvgLineTo(vg, heard, std::min(y + 3.0f, bounds.y + bounds.h));
                }
                nvgStrokeWidth(vg, 1.0f);
                nvgStrokeColor(vg, c);
                nvgStroke(vg);
            }
            // The host's marks left of the handle.
            const ParamIndication* shown = info ? plugin_.indication(info->id) : nullptr;
            if (shown && shown->any())
                drawIndicationMarks(vg, *shown, {x - 10.0f, top.handle.y + 3.5f},
                                    {x - 19.0f, top.handle.y + 3.5f});
        } else {
            // The handle only helped to place the label; a mark shows none, so its recorded box is
            // emptied.
            tops_[i].handle = {};
        }
        if (!line.label.empty())
            drawText(vg, top.label.x, top.label.y, line.label, kLabelFont, kLabelSize, ink,
                     NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        if (highlighted || (editBuffer && pressIndex_ == int(i)))
            drawValue(vg, int(i), top, x, ink);
    }
}

// The value beside the label, or the entry while it is typed. Where the
// stage ends too soon or `keepClear` is in the way, it goes to the line's
// left, and further left when that still lies on `keepClear`.
void FrequencyLines::drawValue(NVGcontext* vg, int i, const Top& top, float x, NVGcolor ink) {
    const ParamInfo* info = infoOf(i);
    if (!info) return;
    const float right = lines_[i].label.empty() ? x + 4 : top.label.right() + 5;
    auto place = [&](Rect r) {
        auto fits = [&](float at) {
            return at + r.w <= bounds.right() && clear({at, r.y, r.w, r.h});
        };
        // With x 300, width 40, no label and the stage ending at 330, the right place would end at
        // 344, so the value starts at 256 instead.
        const float left = x - 4 - r.w;
        if (fits(right) || fits(left)) {
            r.x = fits(right) ? right : left;
            return r;
        }
        r.x = left;
        // Takes the leftmost start that any rectangle in the way demands: one beginning at 250
        // moves a value 40 wide from 256 to 206.
        for (const Rect& k : keepClear)
            if (overlaps({left, r.y, r.w, r.h}, k)) r.x = std::min(r.x, k.x - 4 - r.w);
        return r;
    };
    const float y = top.handle.y;
    if (editBuffer && pressIndex_ == i) {
        entryBox_ = place({0, y + 5, std::round(valueBoxWidthOf(vg, plugin_, *info)), 20});
        // The place derives from line and label positions that may be fractional, so the box is
        // put back on whole units.
        entryBox_.x = std::round(entryBox_.x);
        fillValueBox(vg, entryBox_);
        drawValueEntry(vg, entryBox_, *editBuffer, entry && entry->replaceOnType);
        return;
    }
    const std::string text = plugin_.valueText(*info, plugin_.value(info->id));
    const Rect at = place({0, y + 10, textWidth(vg, text, kLabelFont, kLabelSize), 9});
    drawText(vg, at.x, at.y, text, kLabelFont, kLabelSize, ink, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
}

}  // namespace kit::ui
