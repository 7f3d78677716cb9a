/*
 * Draws a frame into a kept layer and copies that layer to the window, or draws straight into the
 * window when no layer can be had. The part to redraw is settled in pixels first, then painted
 * through scissored NanoVG frames. If the view offers a backdrop that can be copied, the copy goes
 * in first, then what lies beneath it in bands around it, then everything above.
 */
#include "kit/ui/toolkit/picture.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/platform/gl_functions.h"
#include "kit/ui/toolkit/view.h"
#include "kit/ui/toolkit/widget.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

// Antialiased edges reach half a pixel beyond a shape; two keep them whole.
constexpr int kEdgeRoom = 2;

// Rectangles that do not meet give a negative size, not zero: spans 0 to 10 and 20 to 30 give a
// width of -10.
PixelRect intersection(PixelRect a, PixelRect b) {
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int r = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    return {x, y, r - x, bottom - y};
}

}  // namespace

void Picture::draw(NVGcontext* vg, View& view, float scale, int w, int h, std::optional<Rect> area,
                   const std::function<void()>& last) {
    if (plain) area.reset();
    // Read before ensure(), because a layer that did not already have this size holds no earlier
    // picture to draw an area over; such a frame is drawn whole.
    const bool kept = layer_.width() == w && layer_.height() == h;
    const bool layered = layer_.ensure(vg, w, h);
    if (!layered || !kept) area.reset();
    if (layered) {
        layer_.bind();
    } else {
        Layer::unbind();
        glViewport(0, 0, w, h);
    }
    PixelRect frame = {0, 0, w, h};
    if (area) {
        // Rounded outwards so that partly covered pixels are redrawn: at scale 1.5, x from 11 to
        // 21 is 16.5 to 31.5, which becomes 14 to 34 with the edge room.
        const int left = static_cast<int>(std::floor(area->x * scale)) - kEdgeRoom;
        const int top = static_cast<int>(std::floor(area->y * scale)) - kEdgeRoom;
        const int right = static_cast<int>(std::ceil(area->right() * scale)) + kEdgeRoom;
        const int bottom = static_cast<int>(std::ceil(area->bottom() * scale)) + kEdgeRoom;
        frame = intersection(frame, {left, top, right - left, bottom - top});
    }
    const auto units = [scale](PixelRect p) {
        return Rect{p.x / scale, p.y / scale, p.w / scale, p.h / scale};
    };
    const auto pixels = [scale](Rect r) {
        return PixelRect{
            static_cast<int>(std::lround(r.x * scale)), static_cast<int>(std::lround(r.y * scale)),
            static_cast<int>(std::lround(r.w * scale)), static_cast<int>(std::lround(r.h * scale))};
    };

    // A whole picture starts cleared. A part is clipped by the scissor test
    // and starts with the background drawn (clipped clears cost more).
    const bool whole = frame.x == 0 && frame.y == 0 && frame.w == w && frame.h == h;
    if (whole) {
        glDisable(GL_SCISSOR_TEST);
        const NVGcolor background = rgb(colour::background);
        glClearColor(background.r, background.g, background.b, 1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    const Size size = view.size();
    const auto paint = [&](PixelRect p, bool overBackground, auto&& drawing) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor counts y from the bottom: in a picture 600 high, a part at y 100 and 50 high
        // starts at 450.
        glScissor(p.x, h - p.y - p.h, std::max(0, p.w), std::max(0, p.h));
        nvgBeginFrame(vg, size.width, size.height, scale);
        // Covers the last frame's pixels within the scissor. The pass over a copied backdrop
        // passes false, or it would paint out the copy and the bands.
        if (overBackground && !whole) {
            nvgBeginPath(vg);
            nvgRect(vg, 0, 0, size.width, size.height);
            nvgFillColor(vg, rgb(colour::background));
            nvgFill(vg);
        }
        drawing();
        nvgEndFrame(vg);
    };

    Backdrop backdrop;
    const Widget* split =
        layered && !plain && !frame.empty() ? view.backdropIn(units(frame), &backdrop) : nullptr;
    const PixelRect inside =
        split && backdrop.layer ? intersection(pixels(backdrop.inside), frame) : PixelRect{};
    if (inside.empty()) {
        paint(frame, true, [&] {
            view.draw(vg, units(frame));
            last();
        });
    } else {
        // The copy first, then around it, in bands, everything beneath it that
        // still shows there: the two do not overlap, and the renderer goes on
        // with one run of drawing from there.
        const PixelRect at = pixels(backdrop.at);
        glDisable(GL_SCISSOR_TEST);
        // The frame may cut into the backdrop, so the source offset counts from the backdrop's own
        // corner: inside.x 120 with at.x 100 reads from column 20.
        backdrop.layer->copyTo(layer_, {inside.x - at.x, inside.y - at.y, inside.w, inside.h},
                               inside.x, inside.y);
        const int frameRight = frame.x + frame.w, frameBottom = frame.y + frame.h;
        const int insideRight = inside.x + inside.w, insideBottom = inside.y + inside.h;
        // The top and bottom bands take the full width and the side bands only the copy's height,
        // so no pixel is shaded twice.
        const PixelRect bands[] = {
            {frame.x, frame.y, frame.w, inside.y - frame.y},
            {frame.x, insideBottom, frame.w, frameBottom - insideBottom},
            {frame.x, inside.y, inside.x - frame.x, inside.h},
            {insideRight, inside.y, frameRight - insideRight, inside.h},
        };
        for (const PixelRect& band : bands)
            if (!band.empty())
                paint(band, true, [&] { view.drawBeneath(vg, units(band), *split); });
        paint(frame, false, [&] {
            view.drawOver(vg, units(frame), *split);
            last();
        });
    }
    glDisable(GL_SCISSOR_TEST);
    if (layered) layer_.copyToWindow();
}

}  // namespace kit::ui
