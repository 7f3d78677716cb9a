/*
 * Paints help mode over the finished editor in layers: veil, outlines, then the card. The card's
 * text is measured first, because its height decides whether it fits below the target. With no
 * target the card is centred near the top and shows the product's own text, version, wordmark and
 * a hint.
 */
#include "kit/ui/toolkit/help.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/view.h"

#include <algorithm>

namespace kit::ui {
namespace {

constexpr float kCardWidth = 270.0f;
constexpr float kBodyWidth = 246.0f;
constexpr float kBodySize = 13.0f;
constexpr float kLineHeight = 1.4f;
constexpr const char* kHint = "Point at a control to see what it does.";

// Font, size, line height and width must match drawTextBox, or the card's height will not fit the
// text drawn in it.
float textBoxHeight(NVGcontext* vg, const std::string& text) {
    nvgFontFace(vg, "text");
    nvgFontSize(vg, kBodySize);
    nvgTextLineHeight(vg, kLineHeight);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    float bounds[4] = {0, 0, 0, 0};
    nvgTextBoxBounds(vg, 0, 0, kBodyWidth, text.c_str(), nullptr, bounds);
    return bounds[3] - bounds[1];
}

void drawTextBox(NVGcontext* vg, float x, float y, const std::string& text, NVGcolor colour) {
    nvgFontFace(vg, "text");
    nvgFontSize(vg, kBodySize);
    nvgTextLineHeight(vg, kLineHeight);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgFillColor(vg, colour);
    nvgTextBox(vg, x, y, kBodyWidth, text.c_str(), nullptr);
}

}  // namespace

void drawHelpOverlay(NVGcontext* vg, const View& view) {
    const float W = view.size().width, H = view.size().height;
    nvgBeginPath(vg);
    // The top 48 units, the header, stay unveiled.
    nvgRect(vg, 0, 48, W, H - 48);
    nvgFillColor(vg, rgb(colour::panel, 0.62f));
    nvgFill(vg);

    const Widget* target = view.helpTarget();
    auto outline = [&](const std::unique_ptr<Widget>& w) {
        if (!w->help()) return;
        const bool isTarget = w.get() == target;
        const float s = isTarget ? 2.0f : 1.0f;
        // Strokes are centred on their path, so adding half the width keeps a clear 3 units round
        // the widget: width 2 grows by 4, width 1 by 3.5.
        const float grow = 3.0f + s / 2;
        const Rect& b = w->bounds;
        roundedRect(vg, {b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow}, 4.0f);
        nvgStrokeWidth(vg, s);
        nvgStrokeColor(vg, isTarget ? role(Role::AccentBright) : role(Role::Accent, 0.55f));
        nvgStroke(vg);
    };
    for (const auto& w : view.widgets()) outline(w);
    for (const auto& w : view.helpSpots()) outline(w);

    Help help;
    if (const auto h = target ? target->help() : std::nullopt)
        help = *h;
    else
        help = {view.productName, view.productDescription};
    const bool general = target == nullptr;

    const float bodyHeight = textBoxHeight(vg, help.text);
    const float hintHeight = general ? textBoxHeight(vg, kHint) : 0.0f;
    // 43 is the 31 units above the body plus 12 below it; the hint adds its own height and a gap
    // of 10, the same 10 used when it is drawn.
    const float height = bodyHeight + 43.0f + (general ? hintHeight + 10.0f : 0.0f);
    float x, y;
    if (general) {
        x = (W - kCardWidth) / 2;
        y = 64.0f;
    } else {
        const Rect& b = target->bounds;
        x = b.x + b.w / 2 - kCardWidth / 2;
        y = b.bottom() + 10.0f;
        // The card flips above the target when it would come within 8 units of the bottom. With H
        // 600, a target ending at 560 and height 80, y is 570 and 650 > 592, so the card goes
        // above.
        if (y + height > H - 8.0f) y = b.y - 10.0f - height;
    }
    // 278 is the card's width plus an 8 unit margin. std::clamp needs its upper limit not below
    // the lower one, which the inner max ensures in a small editor; the left or top margin then
    // wins.
    x = std::clamp(x, 8.0f, std::max(8.0f, W - 278.0f));
    y = std::clamp(y, 56.0f, std::max(56.0f, H - 8.0f - height));

    roundedRect(vg, {x, y, kCardWidth, height}, 4.0f);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    // Inset by half a unit so the 1 unit border lies wholly inside the card's edge.
    roundedRect(vg, {x + 0.5f, y + 0.5f, kCardWidth - 1.0f, height - 1.0f}, 4.0f);
    nvgStrokeWidth(vg, 1.0f);
    nvgStrokeColor(vg, rgb(colour::hairline));
    nvgStroke(vg);

    const int top = NVG_ALIGN_LEFT | NVG_ALIGN_TOP;
    drawLabel(vg, x + 12, y + 12, help.title, role(Role::AccentText), top);
    if (general) {
        const float after = x + 12 + labelWidth(vg, help.title) + labelWidth(vg, " ");
        drawLabel(vg, after, y + 12, view.version, rgb(colour::secondaryText), top);
        drawLabel(vg, x + kCardWidth - 12, y + 12, view.wordmark, rgb(colour::secondaryText),
                  NVG_ALIGN_RIGHT | NVG_ALIGN_TOP);
    }
    drawTextBox(vg, x + 12, y + 31, help.text, rgb(colour::primaryText));
    if (general)
        drawTextBox(vg, x + 12, y + 31 + bodyHeight + 10, kHint, rgb(colour::secondaryText));
}

}  // namespace kit::ui
