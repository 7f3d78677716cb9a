#include "kit/ui/stage/stage.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/view.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

// Below this the fade waits and gathers time, so slow fades are not lost to
// the layer's 8-bit steps.
constexpr double kSmallestFade = 0.06;
constexpr float kCorner = 4.0f;

bool onWholePixels(float units, float scale) {
    const float pixels = units * scale;
    return std::abs(pixels - std::round(pixels)) < 1e-3f;
}

}  // namespace

Stage::Stage(View& view, Rect r, StageSettings& settings)
    : layer_(view.layer()), settings_(settings) {
    bounds = r;
}

std::optional<Help> Stage::help() const {
    return Help{"Stage", "Shows what the plugin does to the sound as it happens."};
}

void Stage::advance(double dt) {
    // Asked before the ticks: whether this step changes the picture. Asked
    // after them, a trace could only guess at audio that has not come yet.
    const bool active =
        std::any_of(traces_.begin(), traces_.end(), [](const auto& t) { return t->busy(); });
    for (const auto& trace : traces_) trace->tick(dt);
    looked_ = true;
    // Four trail time constants (of twice the trails length) after the last activity.
    holdTime_ = active ? 8.0 * settings_.trails : std::max(0.0, holdTime_ - dt);
}

void Stage::prerender(NVGcontext* vg, float scale, double dt) {
    scale_ = scale;
    // Frozen, the picture holds; a stage built while frozen (the editor
    // made anew) first takes one look, or it would hold an empty picture.
    if (settings_.frozen && looked_) return;
    const int w = std::max(1, int(std::lround(bounds.w * scale)));
    const int h = std::max(1, int(std::lround(bounds.h * scale)));
    if (!layer_->ensure(vg, w, h)) return;
    const double step = settings_.frozen ? 0.0 : dt;
    advance(step);
    drawTrails(vg, scale, step);
}

void Stage::drawTrails(NVGcontext* vg, float scale, double dt) {
    layer_->bind();
    nvgBeginFrame(vg, bounds.w, bounds.h, scale);
    fadeTime_ += dt;
    const double t = settings_.trails;
    const double f = t <= 0.0 ? 1.0 : 1.0 - std::exp(-fadeTime_ / (2.0 * t));
    // Coming to rest wipes what the fade has left; the stage draws no more frames.
    const bool resting = wasHolding_ && holdTime_ <= 0.0;
    wasHolding_ = holdTime_ > 0.0;
    if (resting || (f >= kSmallestFade && f > 0.0)) {
        fade(vg, resting ? 1.0 : f);
        fadeTime_ = 0.0;
    }
    nvgGlobalCompositeBlendFunc(vg, NVG_ONE, NVG_ONE);
    for (const auto& trace : traces_)
        trace->drawTrail(vg, {0, 0, bounds.w, bounds.h}, settings_.glow);
    nvgEndFrame(vg);
    Layer::unbind();
}

// Multiplies the layer by 1 - f, then takes one 8-bit step off every
// channel: a multiply alone stalls where a step rounds back to the same value
// (below 0.5 / f), and would leave a faint copy of everything that ever moved.
// The step is done as d - (d' + step) with d' = 1 - d, since blending only adds.
void Stage::fade(NVGcontext* vg, double f) {
    const Rect all{-2, -2, bounds.w + 4, bounds.h + 4};  // past the edges' antialiasing
    auto fill = [&](NVGcolor c) {
        nvgBeginPath(vg);
        nvgRect(vg, all.x, all.y, all.w, all.h);
        nvgFillColor(vg, c);
        nvgFill(vg);
    };
    fill(nvgRGBAf(0, 0, 0, float(f)));
    if (f >= 1.0) return;
    auto invert = [&] {
        nvgGlobalCompositeBlendFuncSeparate(vg, NVG_ONE_MINUS_DST_COLOR, NVG_ZERO, NVG_ZERO,
                                            NVG_ONE);
        fill(nvgRGBf(1, 1, 1));
    };
    invert();
    nvgGlobalCompositeBlendFuncSeparate(vg, NVG_ONE, NVG_ONE, NVG_ZERO, NVG_ONE);
    fill(nvgRGB(1, 1, 1));
    invert();
    nvgGlobalCompositeOperation(vg, NVG_SOURCE_OVER);
}

void Stage::draw(NVGcontext* vg) {
    drawBackdrop(vg);
    drawForeground(vg);
}

std::optional<Backdrop> Stage::backdrop() const {
    const Rect b = bounds;
    if (layer_->image() < 0 || !onWholePixels(b.x, scale_) || !onWholePixels(b.y, scale_) ||
        !onWholePixels(b.w, scale_) || !onWholePixels(b.h, scale_) ||
        layer_->width() != std::lround(b.w * scale_) ||
        layer_->height() != std::lround(b.h * scale_))
        return std::nullopt;
    // Straight edges on whole pixels cover them wholly or not at all: only
    // the corners blend the layer with the panel and what lies beneath.
    const float rim = (std::ceil(kCorner * scale_) + 1.0f) / scale_;
    if (b.w <= 2 * rim || b.h <= 2 * rim) return std::nullopt;
    return Backdrop{layer_, b, {b.x + rim, b.y + rim, b.w - 2 * rim, b.h - 2 * rim}};
}

void Stage::drawBackdrop(NVGcontext* vg) {
    roundedRect(vg, bounds, kCorner);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    if (layer_->image() >= 0) {
        roundedRect(vg, bounds, kCorner);
        nvgFillPaint(vg, nvgImagePattern(vg, bounds.x, bounds.y, bounds.w, bounds.h, 0.0f,
                                         layer_->image(), 1.0f));
        nvgFill(vg);
    }
}

void Stage::drawForeground(NVGcontext* vg) {
    nvgScissor(vg, bounds.x, bounds.y, bounds.w, bounds.h);
    nvgTranslate(vg, bounds.x, bounds.y);
    nvgGlobalCompositeBlendFunc(vg, NVG_ONE, NVG_ONE);
    for (const auto& trace : traces_) trace->draw(vg, {0, 0, bounds.w, bounds.h}, settings_.glow);
}

bool Stage::animating() const {
    if (settings_.frozen) return false;
    if (holdTime_ > 0.0) return true;
    return std::any_of(traces_.begin(), traces_.end(), [](const auto& t) { return t->busy(); });
}

}  // namespace kit::ui
