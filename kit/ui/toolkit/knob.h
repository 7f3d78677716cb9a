// kit::ui::Knob: a rotary control for one parameter. A dial spanning 270
// degrees with the gap at the bottom, a value box below it (double click to
// type a value) and the caption. Dragging up raises the value, 220 units for
// the whole range (1400 with Shift or Ctrl); each wheel notch moves 2 % (0.4 %).
#pragma once

#include "kit/ui/toolkit/control.h"
#include "kit/ui/toolkit/text_entry.h"

#include <string>

namespace kit::ui {

class Knob : public Control {
  public:
    struct Geometry {
        float dial;    // diameter of the dial, from the top of the bounds
        float stroke;  // arc width
        float capRadius;
        float pointerWidth;
        float height;  // dial + 4 + value box 20 + 4 + caption 11 + 4
    };
    static constexpr Geometry kCompact = {48, 3.5f, 15, 2, 91};
    static constexpr Geometry kNormal = {80, 5, 26, 3, 123};

    // An empty label shows the parameter's name.
    Knob(Plugin& plugin, uint32_t paramId, Rect bounds, bool compact, std::string label = {});

    void draw(NVGcontext* vg) override;
    void press(Point pos, bool fine) override;
    void drag(Point pos, bool fine) override;
    void release() override;
    bool doubleClick() override;
    void scroll(float dy, bool fine) override;
    std::vector<FocusStop> focusStops() const override { return {{bounds, true}}; }
    bool editableAt(Point pos) const override;
    std::string editText() const override;
    void commitEdit(std::string_view text) override;
    bool acceptsPayload(const DragPayload& payload) const override;

    const Geometry& geometry() const { return compact ? kCompact : kNormal; }
    // The value box as placed by the last draw.
    Rect valueBox() const;
    // True when the value arc starts from the middle of the range.
    bool twoSided() const;

    bool compact;
    std::string label;
    std::string shownLabel;
    Point lastPointer;
    float valueBoxWidth;
    // The view's text entry, for the selection shown while a typed character
    // would replace the proposed text; set by addKnob.
    const TextEntry* entry = nullptr;

  private:
    double position() const;
    void drawModulation(NVGcontext* vg, float cx, float cy, float r, double v) const;

    bool gestureOpen_ = false;  // between press and release
};

}  // namespace kit::ui
