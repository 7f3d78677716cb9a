#include "kit/ui/stage.h"

#include "kit/ui/colours.h"
#include "kit/ui/drawing.h"
#include "kit/ui/view.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

// Below this the fade waits and gathers time, so slow fades are not lost to
// the layer's 8-bit steps.
constexpr double kSmallestFade = 0.06;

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
    // Four trail time constants (of twice the trails length) after the last activity.
    holdTime_ = active ? 8.0 * settings_.trails : std::max(0.0, holdTime_ - dt);
}

void Stage::prerender(NVGcontext* vg, float scale, double dt) {
    if (settings_.frozen) return;
    const int w = std::max(1, int(std::lround(bounds.w * scale)));
    const int h = std::max(1, int(std::lround(bounds.h * scale)));
    if (!layer_->ensure(vg, w, h)) return;
    advance(dt);
    drawTrails(vg, scale, dt);
}

void Stage::drawTrails(NVGcontext* vg, float scale, double dt) {
    layer_->bind();
    nvgBeginFrame(vg, bounds.w, bounds.h, scale);
    fadeTime_ += dt;
    const double t = settings_.trails;
    const double f = t <= 0.0 ? 1.0 : 1.0 - std::exp(-fadeTime_ / (2.0 * t));
    if (f >= kSmallestFade && f > 0.0) {
        nvgBeginPath(vg);
        nvgRect(vg, 0, 0, bounds.w, bounds.h);
        nvgFillColor(vg, nvgRGBAf(0, 0, 0, float(f)));
        nvgFill(vg);
        fadeTime_ = 0.0;
    }
    nvgGlobalCompositeBlendFunc(vg, NVG_ONE, NVG_ONE);
    for (const auto& trace : traces_)
        trace->drawTrail(vg, {0, 0, bounds.w, bounds.h}, settings_.glow);
    nvgEndFrame(vg);
    Layer::unbind();
}

void Stage::draw(NVGcontext* vg) {
    roundedRect(vg, bounds, 4.0f);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    if (layer_->image() >= 0) {
        roundedRect(vg, bounds, 4.0f);
        nvgFillPaint(vg, nvgImagePattern(vg, bounds.x, bounds.y, bounds.w, bounds.h, 0.0f,
                                         layer_->image(), 1.0f));
        nvgFill(vg);
    }
    nvgSave(vg);
    nvgScissor(vg, bounds.x, bounds.y, bounds.w, bounds.h);
    nvgTranslate(vg, bounds.x, bounds.y);
    nvgGlobalCompositeBlendFunc(vg, NVG_ONE, NVG_ONE);
    for (const auto& trace : traces_) trace->draw(vg, {0, 0, bounds.w, bounds.h}, settings_.glow);
    nvgRestore(vg);
}

bool Stage::animating() const {
    if (settings_.frozen) return false;
    if (holdTime_ > 0.0) return true;
    return std::any_of(traces_.begin(), traces_.end(), [](const auto& t) { return t->busy(); });
}

}  // namespace kit::ui
