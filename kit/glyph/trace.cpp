/*
 * Replays a glyph's commands in order into a Pen, each point first mapped from the unit square to
 * the target rectangle.
 */
#include "kit/glyph/pen.h"

namespace kit::glyph {

void traceGlyph(Glyph glyph, Rect r, Pen& pen) {
    // With x = 32 and w = 192, a glyph x of 0.5 lands on 128.
    auto at = [&](float x, float y) { return Point{r.x + x * r.w, r.y + y * r.h}; };
    for (const Command& c : glyph) {
        switch (c.kind) {
            case CommandKind::MoveTo:
                pen.moveTo(at(c.x, c.y));
                break;
            case CommandKind::LineTo:
                pen.lineTo(at(c.x, c.y));
                break;
            case CommandKind::QuadTo:
                pen.quadTo(at(c.c1x, c.c1y), at(c.x, c.y));
                break;
            case CommandKind::CubicTo:
                pen.cubicTo(at(c.c1x, c.c1y), at(c.c2x, c.c2y), at(c.x, c.y));
                break;
            // A command of unknown kind is skipped and the rest still drawn.
            default:
                break;
        }
    }
}

}  // namespace kit::glyph
