// A glyph: a short list of path commands in the unit square, (0, 0) top-left.
#pragma once

#include <cstdint>

namespace kit::glyph {

enum class CommandKind : uint8_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CubicTo = 3 };

struct Command {
    CommandKind kind;
    float x, y;      // end point
    float c1x, c1y;  // control point (QuadTo) or first control point (CubicTo)
    float c2x, c2y;  // second control point (CubicTo)
};

}  // namespace kit::glyph
