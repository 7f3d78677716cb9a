// The editor's popup menu: a stack of panels, one per open submenu level,
// drawn above everything else.
#pragma once

#include "kit/ui/toolkit/geometry.h"
#include "kit/ui/toolkit/menu_item.h"

#include <functional>
#include <string_view>
#include <vector>

struct NVGcontext;

namespace kit::ui {

// Width of a row's text: font "mono" 12, or the label style for titles.
using TextMeasure = std::function<float(std::string_view text, bool labelStyle)>;

struct MenuPanel {
    const std::vector<MenuItem>* items = nullptr;
    Point anchor;
    float parentLeft = 0.0f;  // left edge of the parent panel (submenus)
    Rect rect;
    std::vector<Rect> rows;
    int hovered = -1;
};

class PopupMenu {
  public:
    PopupMenu(std::vector<MenuItem> items, Point anchor, Size viewSize, TextMeasure measure);

    void hover(Point pos);
    // True when the menu is finished: an entry ran or the click fell outside.
    bool click(Point pos);
    void draw(NVGcontext* vg) const;

    const std::vector<MenuPanel>& panels() const { return panels_; }

  private:
    void open(const std::vector<MenuItem>* items, Point anchor, float parentLeft);
    // The top-most panel containing pos and its row there (-1 for none).
    int panelAt(Point pos, int* row) const;

    std::vector<MenuItem> items_;
    Size viewSize_;
    TextMeasure measure_;
    std::vector<MenuPanel> panels_;
};

}  // namespace kit::ui
