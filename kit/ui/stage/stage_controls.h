// kit::ui::StageControls: three small buttons at the stage's top right that
// step the look of the stage: Glow, Trails and Freeze. They change the
// plug-in's stage settings directly; none of them touches the sound.
#pragma once

#include "kit/plugin/stage_settings.h"
#include "kit/ui/toolkit/widget.h"

namespace kit::ui {

class StageControls : public Widget {
  public:
    enum Button { Glow = 0, Trails = 1, Freeze = 2 };

    StageControls(Rect stage, StageSettings& settings);

    // A dark plate behind the buttons.
    bool backdrop = false;

    void draw(NVGcontext* vg) override;
    void press(Point pos, bool fine) override;
    void hover(Point pos) override { hoverPos_ = pos; }
    std::optional<Help> help() const override;
    std::vector<FocusStop> focusStops() const override {
        return {{button(0)}, {button(1)}, {button(2)}};
    }

    // The plate behind the buttons (drawn with `backdrop`).
    Rect plate() const { return {bounds.x - 2, bounds.y - 6, bounds.w + 8, bounds.h + 8}; }
    Rect button(int i) const { return {bounds.x + 24.0f * i, bounds.y, 22.0f, 22.0f}; }
    // The button under pos, or -1.
    int buttonAt(Point pos) const;
    // The tip of button i for the current settings.
    const char* tip(int i) const;

  private:
    StageSettings& settings_;
    Point hoverPos_;
};

}  // namespace kit::ui
