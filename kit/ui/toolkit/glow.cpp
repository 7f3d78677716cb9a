/*
 * Strokes one path up to three times, widest and faintest first, so the line itself ends on top;
 * nvgStroke leaves the path in place for the next pass.
 */
#include "kit/ui/toolkit/glow.h"

namespace kit::ui {

void strokeGlow(NVGcontext* vg, NVGcolor c, float a, float g) {
    if (g > 0.0f) {
        nvgStrokeWidth(vg, (8.0f * g + 1.0f) * a);
        nvgStrokeColor(vg, nvgTransRGBAf(c, 0.07f * g));
        nvgStroke(vg);
        nvgStrokeWidth(vg, (3.0f * g + 1.0f) * a);
        nvgStrokeColor(vg, nvgTransRGBAf(c, 0.2f * g));
        nvgStroke(vg);
    }
    nvgStrokeWidth(vg, a);
    nvgStrokeColor(vg, c);
    nvgStroke(vg);
}

}  // namespace kit::ui
