// kit::glyph::Pen: receives a glyph's path, one call per command.
#pragma once

#include "kit/glyph/command.h"
#include "kit/glyph/geometry.h"

#include <span>

namespace kit::glyph {

class Pen {
  public:
    virtual ~Pen() = default;
    virtual void moveTo(Point p) = 0;
    virtual void lineTo(Point p) = 0;
    virtual void quadTo(Point control, Point end) = 0;
    virtual void cubicTo(Point control1, Point control2, Point end) = 0;
};

using Glyph = std::span<const Command>;

// Replays the glyph into the pen, mapping the unit square onto rect.
void traceGlyph(Glyph glyph, Rect rect, Pen& pen);

}  // namespace kit::glyph
