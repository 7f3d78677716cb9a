// kit::ui::HelpSpot: help mode's card for a part of the editor that is not a
// widget of its own (the header's zoom button, the window's resize grip). It
// draws nothing and the View keeps it apart from its widgets, so it never takes
// the pointer: what lies below works as before.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <string>
#include <utility>

namespace kit::ui {

class View;

class HelpSpot final : public Widget {
  public:
    HelpSpot(Rect area, Help help) : help_(std::move(help)) { bounds = area; }

    void draw(NVGcontext*) override {}
    bool interactive() const override { return false; }
    std::optional<Help> help() const override { return help_; }

  private:
    Help help_;
};

// The spots of the zoom button at `zoom` and, when the editor can be resized,
// of the grip in its bottom-right corner.
void addHelpSpots(View& view, Rect zoom, bool resizable);

}  // namespace kit::ui
