// kit::ui::KeyRow: a row of keys, one per item, each with a lamp and a label.
// Keys share the row's width; when the labels do not fit beside their lamps
// the row turns narrow and puts each lamp above its label. What a key shows
// and does is left to the concrete row.
#pragma once

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/widget.h"

#include <string>
#include <vector>

namespace kit::ui {

struct KeyItem {
    const ParamInfo* info = nullptr;
    std::string label;
};

class KeyRow : public Widget {
  public:
    KeyRow(Plugin& plugin, Rect bounds, std::vector<KeyItem> items);

    void draw(NVGcontext* vg) override;
    std::optional<uint32_t> parameter() const override;
    std::optional<Help> help() const override;
    void press(Point pos, bool fine) override;
    void hover(Point pos) override;
    std::vector<FocusStop> focusStops() const override;

    virtual bool isOn(size_t i) const = 0;
    virtual void activate(size_t i) = 0;
    virtual bool highlighted(size_t /*i*/) const { return false; }

    // The key a pointer at x belongs to: gaps are split between neighbours.
    size_t hitIndex(float x) const;

    Plugin& plugin;
    std::vector<KeyItem> items;
    Point hoverPos;
    std::vector<Rect> cells;
    bool narrow = false;

    static constexpr float kGap = 8.0f;

  private:
    // Places the keys for the given label widths (fills `cells` and `narrow`).
    void layout(const std::vector<float>& labelWidths);
    std::vector<Rect> equalCells() const;
};

}  // namespace kit::ui
