/*
 * Lays out, tracks and paints a stack of menu panels, the root first and each open submenu after
 * its parent. Opening a panel measures its labels and fixes its rectangle and rows; hovering,
 * clicking and drawing then work from those stored rectangles. Hovering cuts the stack back to the
 * panel under the pointer and may push one submenu. Panels point into the item lists instead of
 * copying them, so the lists must not change while the menu is open.
 */
#include "kit/ui/toolkit/popup_menu.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"

#include <algorithm>

namespace kit::ui {
namespace {

using Kind = MenuItem::Kind;

float rowHeight(const MenuItem& item) {
    switch (item.kind) {
        case Kind::Separator:
            return 9.0f;
        case Kind::Title:
            return 24.0f;
        default:
            return 26.0f;
    }
}

// A ticked entry shows a lamp; a host's unticked check entry reaches the
// editor as a plain entry.
bool isCheck(const MenuItem& item) {
    return item.kind == Kind::Check;
}

bool hasCheckRows(const std::vector<MenuItem>& items) {
    return std::any_of(items.begin(), items.end(), isCheck);
}

}  // namespace

// The root panel points at the member items_, so a menu that is copied or moved would hold a panel
// pointing into the object it came from.
PopupMenu::PopupMenu(std::vector<MenuItem> items, Point anchor, Size viewSize, TextMeasure measure)
    : items_(std::move(items)), viewSize_(viewSize), measure_(std::move(measure)) {
    open(&items_, anchor, 0.0f);
}

void PopupMenu::open(const std::vector<MenuItem>* items, Point anchor, float parentLeft) {
    MenuPanel panel;
    panel.items = items;
    panel.anchor = anchor;
    panel.parentLeft = parentLeft;

    // Where the labels start: check rows need 16 more units for the lamp, and one such row shifts
    // the whole panel. draw() derives textX from the same numbers, so change both together.
    const float inset = hasCheckRows(*items) ? 32.0f : 16.0f;
    float widest = 0.0f, height = 10.0f;
    for (const MenuItem& item : *items) {
        if (item.kind != Kind::Separator && measure_)
            widest = std::max(widest, measure_(item.label, item.kind == Kind::Title));
        height += rowHeight(item);
    }
    const float width = std::max(150.0f, widest + inset + 32.0f);
    float x = anchor.x;
    // A panel too wide for its place moves left: in a view 800 wide, a root 200 wide anchored at
    // 700 goes to 596, while a submenu ends at parentLeft instead.
    if (x + width > viewSize_.width - 4.0f)
        x = (panels_.empty() ? viewSize_.width - 4.0f : parentLeft) - width;
    x = std::max(x, 4.0f);
    // Pulled up until the bottom fits; for a menu taller than the view the top margin wins and the
    // end runs off.
    const float y = std::max(std::min(anchor.y, viewSize_.height - 4.0f - height), 4.0f);
    panel.rect = {x, y, width, height};

    // Half of the 10 units of padding counted in height goes above the first row, the rest below
    // the last.
    float rowY = y + 5.0f;
    for (const MenuItem& item : *items) {
        panel.rows.push_back({x + 5.0f, rowY, width - 10.0f, rowHeight(item)});
        rowY += rowHeight(item);
    }
    panels_.push_back(std::move(panel));
}

// Searches from the newest panel down, because submenus overlap their parents and are drawn over
// them. On a miss *row is left untouched, so callers set it to -1 first.
int PopupMenu::panelAt(Point pos, int* row) const {
    for (int p = static_cast<int>(panels_.size()) - 1; p >= 0; --p) {
        const MenuPanel& panel = panels_[p];
        if (!panel.rect.contains(pos)) continue;
        *row = -1;
        for (size_t r = 0; r < panel.rows.size(); ++r)
            if (panel.rows[r].contains(pos)) *row = static_cast<int>(r);
        return p;
    }
    return -1;
}

void PopupMenu::hover(Point pos) {
    int row = -1;
    const int p = panelAt(pos, &row);
    // Outside the menu only the last panel loses its highlight; open submenus stay, and so do the
    // parent rows leading to them.
    if (p < 0) {
        panels_.back().hovered = -1;
        return;
    }
    const bool topMost = p == static_cast<int>(panels_.size()) - 1;
    // Back on the parent row whose submenu is open: returning here keeps that submenu, and
    // anything opened from it, in place.
    if (row == panels_[p].hovered && !topMost) return;
    panels_[p].hovered = row;
    panels_.resize(p + 1);
    if (row < 0) return;
    const MenuPanel& panel = panels_[p];
    const MenuItem& item = (*panel.items)[row];
    // The submenu overlaps its parent by 2 units on either side it opens, and starts 5 higher so
    // that its first row lines up with the parent's. open() may reallocate panels_, so `panel`
    // must not be used after this call.
    if (item.kind == Kind::Submenu && item.enabled && !item.children.empty())
        open(&item.children, {panel.rect.right() - 2.0f, panel.rows[row].y - 5.0f},
             panel.rect.x + 2.0f);
}

// Clicks on padding, titles, separators, disabled rows and submenu rows return false, which leaves
// the menu open.
bool PopupMenu::click(Point pos) {
    int row = -1;
    const int p = panelAt(pos, &row);
    if (p < 0) return true;
    if (row < 0) return false;
    const MenuItem& item = (*panels_[p].items)[row];
    if (!item.enabled || (item.kind != Kind::Entry && item.kind != Kind::Check)) return false;
    // The action is stored in items_, so the menu has to outlive the call.
    if (item.action) item.action();
    return true;
}

void PopupMenu::draw(NVGcontext* vg) const {
    for (const MenuPanel& panel : panels_) {
        const Rect& r = panel.rect;
        roundedRect(vg, r, 4.0f);
        nvgFillColor(vg, rgb(colour::panel));
        nvgFill(vg);
        roundedRect(vg, {r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 4.0f);
        nvgStrokeWidth(vg, 1.0f);
        nvgStrokeColor(vg, rgb(colour::hairline));
        nvgStroke(vg);

        const float textX = r.x + (hasCheckRows(*panel.items) ? 16.0f : 0.0f) + 16.0f;
        for (size_t i = 0; i < panel.rows.size(); ++i) {
            const MenuItem& item = (*panel.items)[i];
            const Rect& row = panel.rows[i];
            const float middle = row.y + row.h / 2;
            if (item.kind == Kind::Separator) {
                nvgBeginPath(vg);
                nvgMoveTo(vg, row.x + 6.0f, middle);
                nvgLineTo(vg, row.right() - 6.0f, middle);
                nvgStrokeWidth(vg, 1.0f);
                nvgStrokeColor(vg, rgb(colour::hairline));
                nvgStroke(vg);
                continue;
            }
            if (item.kind == Kind::Title) {
                drawLabel(vg, textX, middle, item.label, rgb(colour::secondaryText),
                          NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
                continue;
            }
            // hover() records disabled rows too, so enabled is tested here to keep them unlit.
            const bool lit = panel.hovered == static_cast<int>(i) && item.enabled;
            if (lit) {
                nvgBeginPath(vg);
                nvgRect(vg, row.x, row.y, row.w, row.h);
                nvgFillColor(vg, role(Role::AccentDim));
                nvgFill(vg);
                nvgBeginPath(vg);
                nvgRect(vg, row.x, row.y, 2.0f, row.h);
                nvgFillColor(vg, role(Role::Accent));
                nvgFill(vg);
            }
            const NVGcolor ink = !item.enabled ? rgb(colour::faint)
                                 : lit         ? role(Role::AccentText)
                                               : rgb(colour::primaryText);
            drawText(vg, textX, middle, item.label, "mono", 12.0f, ink,
                     NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
            if (isCheck(item)) drawLamp(vg, {r.x + 20.0f, middle}, item.checked && item.enabled);
            if (item.kind == Kind::Submenu) {
                nvgBeginPath(vg);
                nvgMoveTo(vg, row.right() - 14.0f, middle - 4.0f);
                nvgLineTo(vg, row.right() - 10.0f, middle);
                nvgLineTo(vg, row.right() - 14.0f, middle + 4.0f);
                nvgStrokeWidth(vg, 1.5f);
                nvgLineCap(vg, NVG_BUTT);
                // The arrow is quieter than the label on an ordinary row, and takes the label's
                // colour when the row is lit or disabled.
                nvgStrokeColor(vg, item.enabled && !lit ? rgb(colour::secondaryText) : ink);
                nvgStroke(vg);
            }
        }
    }
}

}  // namespace kit::ui
