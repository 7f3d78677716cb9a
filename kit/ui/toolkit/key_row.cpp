/*
 * Lays out, draws and hit-tests a row of keys. Label widths can only be measured with a drawing
 * context, so draw computes the cells each time and the pointer and focus methods reuse them until
 * the next draw. While the cell count does not match the items, as before the first draw, hit
 * tests and focus stops use equal cells instead.
 */
#include "kit/ui/toolkit/key_row.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/indication_marks.h"

#include <algorithm>

namespace kit::ui {

KeyRow::KeyRow(Plugin& owner, Rect area, std::vector<KeyItem> keys)
    : plugin(owner), items(std::move(keys)) {
    bounds = area;
}

// Splits the width left after the gaps: three keys in 316 units get (316 - 16) / 3 = 100 each. An
// empty row returns early, before the division.
std::vector<Rect> KeyRow::equalCells() const {
    const size_t n = items.size();
    std::vector<Rect> out;
    if (n == 0) return out;
    const float c = (bounds.w - (n - 1) * kGap) / n;
    for (size_t i = 0; i < n; ++i)
        out.push_back({bounds.x + i * (c + kGap), bounds.y, c, bounds.h});
    return out;
}

// A wide key needs its label plus 30 units, a narrow one its label (at least 8) plus 16; spare
// room is shared equally. Labels of 40, 50 and 60 in 316 units need 240 of the 300 available, so
// each key gains 20: 90, 100 and 110.
void KeyRow::layout(const std::vector<float>& labelWidths) {
    const size_t n = items.size();
    float wide = 0.0f, slim = 0.0f;
    for (float tw : labelWidths) {
        wide += tw + 30.0f;
        slim += std::max(tw, 8.0f) + 16.0f;
    }
    const float available = bounds.w - (n - 1) * kGap;
    narrow = wide > available;
    const float used = narrow ? slim : wide;
    // Equal cells remain in use when even the narrow keys do not fit.
    cells = equalCells();
    if (n == 0 || available < used) return;
    const float extra = (available - used) / n;
    float x = bounds.x;
    for (size_t i = 0; i < n; ++i) {
        const float tw = labelWidths[i];
        const float w = (narrow ? std::max(tw, 8.0f) : tw + 14.0f) + 16.0f + extra;
        cells[i] = {x, bounds.y, w, bounds.h};
        x += w + kGap;
    }
}

// Each key owns half the gap to its right: with keys ending at 100 and starting at 108, x 104
// gives the first and 105 the second. Positions beyond either end give the nearest key.
size_t KeyRow::hitIndex(float x) const {
    const std::vector<Rect> keys = cells.size() == items.size() ? cells : equalCells();
    for (size_t i = 0; i < keys.size(); ++i)
        if (x <= keys[i].x + keys[i].w + kGap / 2) return i;
    return items.empty() ? 0 : items.size() - 1;
}

std::optional<uint32_t> KeyRow::parameter() const {
    return items[hitIndex(hoverPos.x)].info->id;
}

std::optional<Help> KeyRow::help() const {
    const ParamInfo* info = items[hitIndex(hoverPos.x)].info;
    return Help{std::string(info->name), std::string(info->help)};
}

std::vector<FocusStop> KeyRow::focusStops() const {
    std::vector<FocusStop> stops;
    for (const Rect& key : cells.size() == items.size() ? cells : equalCells())
        stops.push_back({key});
    return stops;
}

void KeyRow::press(Point pos, bool) {
    const size_t i = hitIndex(pos.x);
    // hitIndex also accepts gaps and the space beyond the ends, so contains is what makes a press
    // there do nothing. Before the first draw there are no cells and no key acts.
    if (i < cells.size() && cells[i].contains(pos)) activate(i);
}

void KeyRow::hover(Point pos) {
    hoverPos = pos;
}

void KeyRow::draw(NVGcontext* vg) {
    std::vector<float> widths;
    for (const KeyItem& item : items) widths.push_back(labelWidth(vg, item.label));
    layout(widths);
    for (size_t i = 0; i < items.size(); ++i) {
        const Rect c = cells[i];
        const bool lit = highlighted(i) || (hovered && c.contains(hoverPos));
        drawPanel(vg, c, rgb(lit ? colour::buttonHighlight : colour::buttonFace));
        // Lamp, label and marks are placed in the face without its bottom 2 units.
        const Rect f = {c.x, c.y, c.w, c.h - 2.0f};
        const bool on = isOn(i);
        const NVGcolor ink = rgb(lit || on ? colour::primaryText : colour::secondaryText);
        const int centred = NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE;
        if (narrow) {
            drawLamp(vg, {f.x + f.w / 2, f.y + 0.3f * f.h}, on);
            drawLabel(vg, f.x + f.w / 2, f.y + 0.7f * f.h, items[i].label, ink, centred);
        } else {
            drawLamp(vg, {f.x + 12.0f, f.y + f.h / 2}, on);
            // Centres the label between the lamp's side (22 in) and the right padding (8): a key
            // 100 wide at x 0 has its label at (92 + 22) / 2 = 57.
            drawLabel(vg, ((f.x + f.w - 8.0f) + (f.x + 22.0f)) / 2, f.y + f.h / 2, items[i].label,
                      ink, centred);
        }
        // The host's marks in the top right corner of a parameter's last key.
        const bool lastOfItsParameter = i + 1 == items.size() || items[i + 1].info != items[i].info;
        const ParamIndication* shown = plugin.indication(items[i].info->id);
        if (lastOfItsParameter && shown && shown->any())
            drawIndicationMarks(vg, *shown, {f.x + f.w - 17.0f, f.y + 6.5f},
                                {f.x + f.w - 7.5f, f.y + 6.5f});
    }
}

}  // namespace kit::ui
