// kit::ui::FrequencyLines: vertical lines over the stage at frequencies on
// its axis. A line bound to a frequency parameter follows that parameter,
// can be dragged sideways to set it and right-clicked for its menu; a line
// without a parameter is a fixed grey mark.
#pragma once

#include "kit/ui/widget.h"

#include <nanovg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {
class Plugin;
}

namespace kit::ui {

struct LineSpec {
    int32_t paramId = -1;  // -1: a mark at `freq`
    double freq = 0.0;     // Hz, for a mark
    std::string label;
    std::function<bool()> visible;     // absent: always shown
    std::function<NVGcolor()> colour;  // absent: the accent
};

class FrequencyLines : public Widget {
  public:
    FrequencyLines(Plugin& plugin, Rect bounds, std::vector<LineSpec> lines);

    void draw(NVGcontext* vg) override;
    std::optional<uint32_t> parameter() const override;
    std::optional<Help> help() const override;
    // Only where a line can be picked: elsewhere the stage below explains itself.
    bool helpAt(Point pos) const override { return lineAt(pos.x) >= 0; }
    void press(Point pos, bool fine) override;
    void drag(Point pos, bool fine) override;
    void release() override;
    void hover(Point pos) override { hoverPos_ = pos; }

    // The line within 6 units of x (the nearest; the later of equals), or -1.
    int lineAt(float x) const;
    int dragIndex() const { return dragIndex_; }

  private:
    double frequency(const LineSpec& line) const;
    float xOf(double f) const;

    Plugin& plugin_;
    std::vector<LineSpec> lines_;
    int dragIndex_ = -1;
    Point hoverPos_;
};

}  // namespace kit::ui
