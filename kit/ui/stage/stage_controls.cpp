/*
 * Draws three buttons at the stage's top right and lets a press change the shared StageSettings,
 * which must outlive the widget. No level is kept here: press, draw and tip each work it out from
 * the settings with stageLevelIndex, so a value changed elsewhere shows at the next draw. buttonAt
 * is the one hit test, used by press for the click and by draw for the last hover position. Its
 * indices follow the Button enum, which press and tip switch on.
 */
#include "kit/ui/stage/stage_controls.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/glow.h"

#include <nanovg.h>

#include <cmath>

namespace kit::ui {
namespace {

// kSize and kPitch repeat the 22 and 24 written out in button(). Change them together, or the
// icons drift off the buttons they belong to.
constexpr float kSize = 22.0f;
constexpr float kPitch = 24.0f;
constexpr float kMargin = 6.0f;
// Two pitches and one button: 2 * 24 + 22 = 70.
constexpr float kWidth = 70.0f;

// The level after the one nearest to v; the last wraps to the first.
float step(float v, const StageLevels& levels) {
    // The 3 is the number of levels, so index 2 gives (2 + 1) % 3 = 0.
    return levels[(stageLevelIndex(v, levels) + 1) % 3];
}

}  // namespace

StageControls::StageControls(Rect s, StageSettings& settings) : settings_(settings) {
    // Measured back from the right edge: a stage at x 0 and 400 wide puts the row at 400 - 6 - 70
    // = 324.
    bounds = {s.x + s.w - kMargin - kWidth, s.y + kMargin, kWidth, kSize};
}

std::optional<Help> StageControls::help() const {
    return Help{"Glow, Trails, Freeze",
                "How the display looks; none of it changes the sound. Glow: how far lit lines "
                "glow - Off, Soft, Bright. Trails: how long what moved stays visible - Off, "
                "Short, Long. Each press goes one step on. Freeze holds the picture, the sound "
                "goes on."};
}

int StageControls::buttonAt(Point pos) const {
    // The 2 units between neighbouring buttons belong to neither, so a press there gives -1 and
    // changes nothing.
    for (int i = 0; i < 3; ++i)
        if (button(i).contains(pos)) return i;
    return -1;
}

const char* StageControls::tip(int i) const {
    static const char* const glow[] = {"Glow Off", "Glow Soft", "Glow Bright"};
    static const char* const trails[] = {"Trails Off", "Trails Short", "Trails Long"};
    switch (i) {
        case Glow:
            return glow[stageLevelIndex(settings_.glow, kGlowLevels)];
        case Trails:
            return trails[stageLevelIndex(settings_.trails, kTrailsLevels)];
        default:
            return settings_.frozen ? "Frozen" : "Freeze";
    }
}

void StageControls::press(Point pos, bool) {
    switch (buttonAt(pos)) {
        case Glow:
            settings_.glow = step(settings_.glow, kGlowLevels);
            break;
        case Trails:
            settings_.trails = step(settings_.trails, kTrailsLevels);
            break;
        case Freeze:
            settings_.frozen = !settings_.frozen;
            break;
        default:
            break;
    }
}

void StageControls::draw(NVGcontext* vg) {
    const int gi = stageLevelIndex(settings_.glow, kGlowLevels);
    const int ti = stageLevelIndex(settings_.trails, kTrailsLevels);
    const NVGcolor on = role(Role::Accent);
    const NVGcolor off = rgb(colour::secondaryText, 0.55f);
    // hoverPos_ keeps its last value after the pointer has gone, so it counts only while hovered
    // is set.
    const int under = hovered ? buttonAt(hoverPos_) : -1;

    if (backdrop) {
        roundedRect(vg, plate(), 4.0f);
        nvgFillColor(vg, rgb(colour::panel));
        nvgFill(vg);
    }
    for (int i = 0; i < 3; ++i) {
        roundedRect(vg, button(i), 4.0f);
        nvgFillColor(vg, rgb(i == under ? colour::buttonHighlight : colour::panel));
        nvgFill(vg);
    }

    // Glow: a ring, with four rays for Soft and eight for Bright.
    float cx = bounds.x + kSize / 2, cy = bounds.y + kSize / 2;
    const NVGcolor glowInk = gi > 0 ? on : off;
    nvgBeginPath(vg);
    nvgCircle(vg, cx, cy, 3.5f);
    // Stroked with the glow setting itself, so the icon shows the effect it sets.
    strokeGlow(vg, glowInk, 1.5f, settings_.glow);
    if (gi > 0) {
        const int n = 4 * gi;
        nvgBeginPath(vg);
        for (int j = 0; j < n; ++j) {
            const float a = 2.0f * NVG_PI * float(j) / float(n);
            nvgMoveTo(vg, cx + 6.0f * std::cos(a), cy + 6.0f * std::sin(a));
            nvgLineTo(vg, cx + 8.0f * std::cos(a), cy + 8.0f * std::sin(a));
        }
        nvgStrokeWidth(vg, 1.25f);
        nvgStrokeColor(vg, glowInk);
        nvgStroke(vg);
    }

    // Trails: one dot per level, each further left smaller and fainter.
    cx += kPitch;
    for (int j = 0; j <= ti; ++j) {
        // At ti = 2 the dots sit at cx + 5, cx and cx - 5 with alpha 1, 0.7 and 0.4 and radius
        // 2.5, 2 and 1.5.
        const float alpha = 1.0f - 0.3f * float(j);
        nvgBeginPath(vg);
        nvgCircle(vg, cx + 5.0f - 5.0f * float(j), cy, 2.5f - 0.5f * float(j));
        nvgFillColor(vg, ti > 0 ? role(Role::Accent, alpha) : rgb(colour::secondaryText, alpha));
        nvgFill(vg);
    }

    // Freeze: two bars.
    cx += kPitch;
    nvgBeginPath(vg);
    nvgRect(vg, cx - 4.0f, cy - 5.0f, 3.0f, 10.0f);
    nvgRect(vg, cx + 1.0f, cy - 5.0f, 3.0f, 10.0f);
    nvgFillColor(vg, settings_.frozen ? on : off);
    nvgFill(vg);

    if (under >= 0) {
        const char* text = tip(under);
        const float tw = labelWidth(vg, text);
        // The box keeps its right edge 6 units left of the buttons and grows leftwards with the
        // text, 8 units of padding on each side. Text 60 wide makes a box of 76 that starts 82
        // left of bounds.x.
        const Rect box = {bounds.x - kMargin - (tw + 16.0f), bounds.y, tw + 16.0f, bounds.h};
        roundedRect(vg, box, 4.0f);
        nvgFillColor(vg, rgb(colour::panel));
        nvgFill(vg);
        drawLabel(vg, box.x + box.w - 8.0f, bounds.y + bounds.h / 2, text, rgb(colour::primaryText),
                  NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
    }
}

}  // namespace kit::ui
