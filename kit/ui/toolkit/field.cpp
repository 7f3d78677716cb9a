/*
 * Draws a rounded frame with its two-digit number and title on one line at the top.
 */
#include "kit/ui/toolkit/field.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"

#include <cstdio>

namespace kit::ui {
namespace {

constexpr uint32_t kFieldFace = 0x1B1917;  // 27, 25, 23

// Pads to two digits: 7 gives "07", 12 gives "12".
std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

Field::Field(Rect area, std::string name, int n) : title(std::move(name)), number(twoDigits(n)) {
    bounds = area;
}

void Field::draw(NVGcontext* vg) {
    roundedRect(vg, bounds, 4.0f);
    nvgFillColor(vg, rgb(kFieldFace));
    nvgFill(vg);
    const int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const float y = bounds.y + 13;
    drawLabel(vg, bounds.x + 8, y, number, role(Role::AccentText), align);
    // The title starts 8 units after the number's measured width, so wider numbers push it right.
    drawLabel(vg, bounds.x + 8 + labelWidth(vg, number) + 8, y, title, rgb(colour::secondaryText),
              align);
}

}  // namespace kit::ui
