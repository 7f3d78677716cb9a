// kit::ui::Field: the numbered frame of one section of controls.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <string>

namespace kit::ui {

class Field : public Widget {
  public:
    Field(Rect bounds, std::string title, int number);

    void draw(NVGcontext* vg) override;
    bool interactive() const override { return false; }
    // The area inside the frame where controls go.
    Rect contentRect() const { return {bounds.x + 8, bounds.y + 26, bounds.w - 16, bounds.h - 34}; }

    std::string title;
    std::string number;  // "01", "02", ...
};

}  // namespace kit::ui
