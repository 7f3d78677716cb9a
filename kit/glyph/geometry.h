// Point and Rect: positions and areas of the framework, in view units
// (logical pixels) on screen and in the unit square of a glyph.
#pragma once

namespace kit::glyph {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Left and top edges inside, right and bottom edges outside.
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool overlaps(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    // The smallest rectangle holding both.
    Rect united(const Rect& o) const {
        const float l = x < o.x ? x : o.x, t = y < o.y ? y : o.y;
        const float r = right() > o.right() ? right() : o.right();
        const float b = bottom() > o.bottom() ? bottom() : o.bottom();
        return {l, t, r - l, b - t};
    }
};

}  // namespace kit::glyph
