/*
 * Holds one message and a countdown: show() loads both, tick() runs the time down and draw()
 * paints while there is text. Empty text is what marks a notice as not shown.
 */
#include "kit/ui/toolkit/notice.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"

namespace kit::ui {
namespace {

constexpr uint32_t kFaultText = 0xF07A68;  // 240, 122, 104

}  // namespace

void Notice::show(std::string text, bool fault) {
    text_ = std::move(text);
    fault_ = fault;
    // A second message gets the full six seconds, whatever was left of the first.
    left_ = kSeconds;
}

void Notice::tick(double dt) {
    if (text_.empty()) return;
    left_ -= dt;
    if (left_ <= 0.0) text_.clear();
}

void Notice::draw(NVGcontext* vg, Rect box) const {
    if (text_.empty()) return;
    roundedRect(vg, box, 3);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    const NVGcolor ink = fault_ ? rgb(kFaultText) : rgb(colour::secondaryText);
    // Inset by half a unit so the one-unit outline lies wholly inside the box.
    roundedRect(vg, {box.x + 0.5f, box.y + 0.5f, box.w - 1, box.h - 1}, 3);
    nvgStrokeWidth(vg, 1);
    nvgStrokeColor(vg, ink);
    nvgStroke(vg);
    nvgScissor(vg, box.x, box.y, box.w, box.h);
    drawText(vg, box.x + 8, box.y + box.h / 2, text_, "mono", 11, ink,
             NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgResetScissor(vg);
}

}  // namespace kit::ui
