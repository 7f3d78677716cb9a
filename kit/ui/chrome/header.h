// kit::ui::Header: the bar across the top of the editor with the product's
// mark, the maker's wordmark and byline, the product name, and the help and
// zoom buttons at its right end.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <functional>
#include <string>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

class Header final : public Widget {
  public:
    static constexpr float kHeight = 48.0f;

    Header(Plugin& plugin, View& view, Rect bounds);

    Rect helpButton() const;
    Rect zoomButton() const;
    // The zoom the zoom button steps to from `zoom`, past the steps that
    // `fitting` (the zoom drawn for a zoom) would draw lower.
    static double nextZoom(double zoom, const std::function<double(double)>& fitting = {});
    // The zoom the editor is drawn at.
    double shownZoom() const;

    void draw(NVGcontext* vg) override;
    void hover(Point pos) override { hoverPos_ = pos; }
    void press(Point pos, bool fine) override;
    std::vector<FocusStop> focusStops() const override { return {{helpButton()}, {zoomButton()}}; }

  private:
    bool hot(Rect r) const { return hovered && r.contains(hoverPos_); }

    Plugin& plugin_;
    View& view_;
    std::string title_;
    Point hoverPos_;
};

}  // namespace kit::ui
