/*
 * Forwards glyph outlines to NanoVG path calls and strokes the result, with a glow for widgets or
 * in stacked halos for the mark. The pen only appends to the current path, so both drawing
 * routines begin a path before tracing.
 */
#include "kit/ui/toolkit/nanovg_pen.h"

#include "kit/glyph/svg.h"
#include "kit/ui/toolkit/glow.h"

namespace kit::ui {

void NanoVgPen::moveTo(glyph::Point p) {
    nvgMoveTo(vg_, p.x, p.y);
}
void NanoVgPen::lineTo(glyph::Point p) {
    nvgLineTo(vg_, p.x, p.y);
}
void NanoVgPen::quadTo(glyph::Point c, glyph::Point e) {
    nvgQuadTo(vg_, c.x, c.y, e.x, e.y);
}
void NanoVgPen::cubicTo(glyph::Point c1, glyph::Point c2, glyph::Point e) {
    nvgBezierTo(vg_, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}

void drawGlyph(NVGcontext* vg, Rect r, glyph::Glyph glyph, NVGcolor colour, float glow) {
    // Saved so that the line cap, join and stroke set below do not leak into the caller's drawing.
    nvgSave(vg);
    nvgBeginPath(vg);
    NanoVgPen pen(vg);
    glyph::traceGlyph(glyph, r, pen);
    nvgLineCap(vg, NVG_ROUND);
    nvgLineJoin(vg, NVG_ROUND);
    strokeGlow(vg, colour, r.w * 0.08f, glow);
    nvgRestore(vg);
}

void renderMark(NVGcontext* vg, glyph::Glyph glyph, NVGcolor colour) {
    nvgSave(vg);
    nvgBeginPath(vg);
    NanoVgPen pen(vg);
    glyph::traceGlyph(glyph, glyph::kMarkRect, pen);
    nvgLineCap(vg, NVG_ROUND);
    nvgLineJoin(vg, NVG_ROUND);
    // nvgStroke keeps the path, so each halo strokes the same outline again at its own width and
    // opacity.
    for (const glyph::Halo& h : glyph::markHalos()) {
        nvgStrokeWidth(vg, h.width);
        nvgStrokeColor(vg, nvgTransRGBAf(colour, h.opacity));
        nvgStroke(vg);
    }
    nvgRestore(vg);
}

}  // namespace kit::ui
