// kit::ui::Trace: one picture on the stage, advanced and drawn once per frame.
// Traces share the stage's frequency axis: 20 Hz at the left edge, 20 kHz at
// the right, logarithmic.
#pragma once

#include "kit/ui/toolkit/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

struct NVGcontext;

namespace kit::ui {

class Trace {
  public:
    virtual ~Trace() = default;
    // Advances by dt seconds, reading the trace's data source.
    virtual void tick(double dt) = 0;
    // Something is still moving or decaying.
    virtual bool busy() const = 0;
    // The current picture, drawn into `area` (stage-local, additive blending).
    virtual void draw(NVGcontext* vg, Rect area, float glow) = 0;
    // What should stay behind as a trail, drawn into the stage's layer.
    virtual void drawTrail(NVGcontext* /*vg*/, Rect /*area*/, float /*glow*/) {}
};

// Position of f on the axis, 0 at 20 Hz to 1 at 20 kHz, clamped.
inline double axisPosition(double f) {
    return std::clamp(std::log(f / 20.0) / std::log(1000.0), 0.0, 1.0);
}
inline double axisFrequency(double p) {
    return 20.0 * std::pow(1000.0, p);
}

// A count the audio thread stores (with release) after the records it
// counts, read afresh each time. Reading it again after reading records tells
// whether the writer has come round onto them meanwhile: the compiler keeps
// the earlier reads before that second reading, and so does x86; elsewhere a
// record overwritten while it was read can still slip through, which costs
// one drawn frame and nothing else.
inline uint64_t readCount(const std::atomic<uint64_t>* count) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return count->load(std::memory_order_acquire);
}

}  // namespace kit::ui
