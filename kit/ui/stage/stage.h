// kit::ui::Stage: the dark panel the traces draw on. Every frame it advances
// its traces and, in an offscreen layer that fades with the trails setting,
// lets what moved leave a trail; the current picture is drawn over it.
#pragma once

#include "kit/plugin/stage_settings.h"
#include "kit/ui/platform/layer.h"
#include "kit/ui/stage/trace.h"
#include "kit/ui/toolkit/widget.h"

#include <memory>
#include <vector>

namespace kit::ui {

class View;

class Stage : public Widget {
  public:
    Stage(View& view, Rect bounds, StageSettings& settings);

    template <class T>
    T* add(std::unique_ptr<T> trace) {
        T* raw = trace.get();
        traces_.push_back(std::move(trace));
        return raw;
    }

    void prerender(NVGcontext* vg, float scale, double dt) override;
    void draw(NVGcontext* vg) override;
    // The panel with the layer over it; the layer's pixels show unchanged
    // everywhere but at the rounded corners when the stage lies on whole pixels.
    std::optional<Backdrop> backdrop() const override;
    void drawBackdrop(NVGcontext* vg) override;
    // The traces' current picture.
    void drawForeground(NVGcontext* vg) override;
    bool animating() const override;
    bool interactive() const override { return false; }
    std::optional<Help> help() const override;

    // The traces' step of a frame: ticks them and keeps frames coming for
    // a while after the last activity (prerender runs it once the layer is there).
    void advance(double dt);
    double holdTime() const { return holdTime_; }

  private:
    void drawTrails(NVGcontext* vg, float scale, double dt);
    void fade(NVGcontext* vg, double f);

    Layer* layer_;
    StageSettings& settings_;
    std::vector<std::unique_ptr<Trace>> traces_;
    float scale_ = 1.0f;     // pixels per view unit at the last prerender
    double fadeTime_ = 0.0;  // gathered since the layer was last faded
    double holdTime_ = 0.0;
    bool wasHolding_ = false;  // the last trail pass still held frames
    bool looked_ = false;  // the traces have ticked at least once
};

}  // namespace kit::ui
