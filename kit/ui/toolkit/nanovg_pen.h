// Glyphs on screen: a pen that adds the path to a NanoVG context, and the
// routines that draw a glyph and the product mark with it.
#pragma once

#include "kit/glyph/pen.h"
#include "kit/ui/toolkit/geometry.h"

#include <nanovg.h>

namespace kit::ui {

class NanoVgPen final : public glyph::Pen {
  public:
    explicit NanoVgPen(NVGcontext* vg) : vg_(vg) {}
    void moveTo(glyph::Point p) override;
    void lineTo(glyph::Point p) override;
    void quadTo(glyph::Point control, glyph::Point end) override;
    void cubicTo(glyph::Point control1, glyph::Point control2, glyph::Point end) override;

  private:
    NVGcontext* vg_;
};

// The glyph stroked with round caps and joins, line width rect.w x 0.08, glowing.
void drawGlyph(NVGcontext* vg, Rect rect, glyph::Glyph glyph, NVGcolor colour, float glow);
// The mark as the exported logo image shows it, into the current 256 x 256 frame.
void renderMark(NVGcontext* vg, glyph::Glyph glyph, NVGcolor colour);

}  // namespace kit::ui
