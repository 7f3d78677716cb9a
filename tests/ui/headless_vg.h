// A NanoVG context that draws nothing but measures text with the editor's
// fonts, and notes the colour and extent of every stroke, fill and run of
// text: enough to run widget
// drawing code (layout done while drawing) without a window.
#pragma once

#include "kit/ui/platform/fonts.h"

#include <nanovg.h>

#include <algorithm>
#include <vector>

namespace uitest {

// One draw call as NanoVG handed it over, with coordinates after the drawing code's transforms.
// The bounds start inverted, at 1e9 and -1e9, so a call without vertices leaves minX above maxX.
// The colour is the paint's inner one, so a gradient is known by that end alone.
struct Mark {
    NVGcolor colour;
    float minX, minY, maxX, maxY;  // bounds of the outline NanoVG made
};

struct HeadlessVg {
    std::vector<Mark> strokes, fills, texts;
    int textureW = 0, textureH = 0;
    NVGcontext* vg = nullptr;

    HeadlessVg() {
        NVGparams p = {};
        // The callbacks are lambdas without captures, as C function pointers must be, so they find
        // this object through userPtr.
        p.userPtr = this;
        p.edgeAntiAlias = 1;
        p.renderCreate = [](void*, void*) { return 1; };
        // Every texture gets handle 1, since NanoVG takes 0 as failure, and the size kept is that
        // of the latest one created.
        p.renderCreateTexture = [](void* u, int, int w, int h, int, const unsigned char*) {
            self(u)->textureW = w;
            self(u)->textureH = h;
            return 1;
        };
        p.renderDeleteTexture = [](void*, int) { return 1; };
        p.renderUpdateTexture = [](void*, int, int, int, int, int, const unsigned char*) {
            return 1;
        };
        p.renderGetTextureSize = [](void* u, int, int* w, int* h) {
            *w = self(u)->textureW;
            *h = self(u)->textureH;
            return 1;
        };
        p.renderViewport = [](void*, float, float, float) {};
        p.renderCancel = [](void*) {};
        p.renderFlush = [](void*) {};
        p.renderFill = [](void* u, NVGpaint* paint, NVGcompositeOperationState, NVGscissor*, float,
                          const float*, const NVGpath* paths, int count) {
            self(u)->fills.push_back(mark(paint, paths, count, false));
        };
        p.renderStroke = [](void* u, NVGpaint* paint, NVGcompositeOperationState, NVGscissor*,
                            float, float, const NVGpath* paths, int count) {
            self(u)->strokes.push_back(mark(paint, paths, count, true));
        };
        // NanoVG sends text as glyph quads through this callback, so a text's bounds are those of
        // its quads.
        p.renderTriangles = [](void* u, NVGpaint* paint, NVGcompositeOperationState, NVGscissor*,
                               const NVGvertex* v, int n, float) {
            Mark m = {paint->innerColor, 1e9f, 1e9f, -1e9f, -1e9f};
            for (int j = 0; j < n; ++j) grow(m, v[j]);
            self(u)->texts.push_back(m);
        };
        p.renderDelete = [](void*) {};
        // NanoVG copies the parameters, so the local p may go. This call already runs the create
        // callbacks, which need the members above to be initialised.
        vg = nvgCreateInternal(&p, nullptr);
        kit::ui::loadFonts(vg);
    }
    ~HeadlessVg() { nvgDeleteInternal(vg); }
    // The context keeps this object's address and is freed by its destructor, so a copy would
    // break both.
    HeadlessVg(const HeadlessVg&) = delete;
    HeadlessVg& operator=(const HeadlessVg&) = delete;

    // One frame of `draw`, with the strokes and fills it made.
    template <class F>
    void frame(F&& draw) {
        strokes.clear();
        fills.clear();
        texts.clear();
        nvgBeginFrame(vg, 1000, 600, 1.0f);
        draw(vg);
        nvgEndFrame(vg);
    }

  private:
    static HeadlessVg* self(void* u) { return static_cast<HeadlessVg*>(u); }
    // Joins all paths of one call into one mark. A fill's antialiasing fringe sits in the paths'
    // stroke vertices and is not counted.
    static Mark mark(const NVGpaint* paint, const NVGpath* paths, int count, bool stroke) {
        Mark m = {paint->innerColor, 1e9f, 1e9f, -1e9f, -1e9f};
        for (int i = 0; i < count; ++i) {
            const NVGvertex* v = stroke ? paths[i].stroke : paths[i].fill;
            const int n = stroke ? paths[i].nstroke : paths[i].nfill;
            for (int j = 0; j < n; ++j) grow(m, v[j]);
        }
        return m;
    }
    static void grow(Mark& m, const NVGvertex& v) {
        m.minX = std::min(m.minX, v.x);
        m.minY = std::min(m.minY, v.y);
        m.maxX = std::max(m.maxX, v.x);
        m.maxY = std::max(m.maxY, v.y);
    }
};

}  // namespace uitest
