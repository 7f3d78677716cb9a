/*
 * Draws text, boxes, buttons and lamps with NanoVG. Labels share one font, size and spacing and
 * are capitalised both when measured and when drawn, so labelWidth gives the room drawLabel takes.
 * Boxes build up from roundedRect, which only lays down the path, through drawPanel to drawButton.
 * Fill, font and alignment stay changed on the context afterwards, so callers set their own.
 */
#include "kit/ui/toolkit/drawing.h"

#include "kit/ui/toolkit/colours.h"

#include <algorithm>

namespace kit::ui {
namespace {

constexpr const char* kLabelFont = "mono-medium";
constexpr float kLabelSize = 11.0f;
constexpr float kLabelSpacing = 1.0f;

void setFont(NVGcontext* vg, const char* font, float size, float spacing) {
    nvgFontFace(vg, font);
    nvgFontSize(vg, size);
    nvgTextLetterSpacing(vg, spacing);
}

}  // namespace

std::string upper(std::string_view text) {
    std::string out(text);
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters lie outside a to z and
    // pass through whole.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

float textWidth(NVGcontext* vg, std::string_view text, const char* font, float size,
                float spacing) {
    setFont(vg, font, size, spacing);
    const float w = nvgTextBounds(vg, 0, 0, text.data(), text.data() + text.size(), nullptr);
    // Letter spacing stays in the NanoVG state, so it goes back to 0, or text drawn later without
    // setFont would be spread too.
    nvgTextLetterSpacing(vg, 0.0f);
    return w;
}

float drawText(NVGcontext* vg, float x, float y, std::string_view text, const char* font,
               float size, NVGcolor colour, int align, float spacing) {
    setFont(vg, font, size, spacing);
    nvgFillColor(vg, colour);
    nvgTextAlign(vg, align);
    const float end = nvgText(vg, x, y, text.data(), text.data() + text.size());
    nvgTextLetterSpacing(vg, 0.0f);
    // Measured from x to where the pen stops, so this is the full width only for left-aligned
    // text.
    return end - x;
}

float labelWidth(NVGcontext* vg, std::string_view text) {
    return textWidth(vg, upper(text), kLabelFont, kLabelSize, kLabelSpacing);
}

void drawLabel(NVGcontext* vg, float x, float y, std::string_view text, NVGcolor colour,
               int align) {
    drawText(vg, x, y, upper(text), kLabelFont, kLabelSize, colour, align, kLabelSpacing);
}

void roundedRect(NVGcontext* vg, Rect r, float radius) {
    nvgBeginPath(vg);
    // The radius is held to half the shorter side: a box 6 by 20 asked for 4 gets 3.
    nvgRoundedRect(vg, r.x, r.y, r.w, r.h, std::min({radius, r.w / 2, r.h / 2}));
}

void drawPanel(NVGcontext* vg, Rect r, NVGcolor colour) {
    roundedRect(vg, r, 3.0f);
    nvgFillColor(vg, nvgLerpRGBA(rgb(colour::buttonFace), rgb(colour::panel), 0.5f));
    nvgFill(vg);
    // The face is 2 units lower than the box beneath it, which leaves the mixed colour showing as
    // an edge along the bottom.
    roundedRect(vg, {r.x, r.y, r.w, r.h - 2.0f}, 3.0f);
    nvgFillColor(vg, colour);
    nvgFill(vg);
}

void drawButton(NVGcontext* vg, Rect r, std::string_view text, bool active, bool highlighted,
                bool enabled) {
    if (!enabled) {
        drawPanel(vg, r, rgb(colour::buttonFace));
        // Centred on the face, not the whole box: at height 26 the face is 24 high and the text
        // sits at 12.
        drawLabel(vg, r.x + r.w / 2, r.y + (r.h - 2.0f) / 2, text, rgb(colour::faint, 0.6f),
                  NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        return;
    }
    // Active wins over highlighted, here and for the ink below; the two must choose alike to keep
    // the text readable.
    const NVGcolor face = active        ? role(Role::Accent)
                          : highlighted ? rgb(colour::buttonHighlight)
                                        : rgb(colour::buttonFace);
    drawPanel(vg, r, face);
    const NVGcolor ink = active        ? role(Role::OnAccent)
                         : highlighted ? rgb(colour::primaryText)
                                       : rgb(colour::secondaryText);
    drawLabel(vg, r.x + r.w / 2, r.y + (r.h - 2.0f) / 2, text, ink,
              NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
}

void drawLamp(NVGcontext* vg, Point c, bool lit) {
    if (lit) {
        const NVGcolor accent = role(Role::Accent);
        nvgBeginPath(vg);
        nvgCircle(vg, c.x, c.y, 10.0f);
        // The halo starts at radius 4, the edge of the lamp drawn over it next, and fades to
        // nothing at 10, so no rim shows.
        nvgFillPaint(
            vg, nvgRadialGradient(vg, c.x, c.y, 4.0f, 10.0f, role(Role::Accent, accent.a * 0.45f),
                                  role(Role::Accent, 0.0f)));
        nvgFill(vg);
    }
    nvgBeginPath(vg);
    nvgCircle(vg, c.x, c.y, 4.0f);
    nvgFillColor(vg, role(lit ? Role::Accent : Role::AccentDim));
    nvgFill(vg);
}

}  // namespace kit::ui
