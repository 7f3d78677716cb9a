// Positions and sizes inside the editor, in view units (logical pixels).
#pragma once

namespace kit::ui {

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
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace kit::ui
