// kit::ui::DispersionTrace: what the effect does to time, on the stage. The
// group delay of the current settings is drawn as a glowing curve (delay up,
// with a 1-2-5 full scale written in the corner), and each hit the effect's
// detector reports starts a sweep: a dot that runs along the curve from one
// end of the frequency axis towards the longest delay, slowed down so the eye
// can follow it, leaving a comet tail in the stage's trail layer.
#pragma once

#include "kit/ui/stage/trace.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace kit::ui {

// The per-millisecond hit history the audio thread writes without locks.
struct HitSource {
    // The `high` field of record `slot` (0 .. slots - 1): 0.5 or more when a hit began in it.
    std::function<float(uint32_t slot)> high;
    uint32_t slots = 8192;
    const std::atomic<uint64_t>* written = nullptr;  // records written so far
};

class DispersionTrace : public Trace {
  public:
    static constexpr int kPoints = 128;
    static constexpr int kSlots = 8;
    static constexpr uint64_t kLookBack = 4000;  // records (ms) a new trace looks back over

    struct Sweep {
        bool active = false;
        bool finished = false;  // reached the peak; freed at the next tick
        double elapsed = 0.0;   // ms of delay
        double stretch = 1.0;   // display ms per ms of delay
        double freq = 0.0;
        bool freqValid = false;
        double prevFreq = 0.0;  // where the trail was last drawn to
        bool prevValid = false;
    };

    DispersionTrace(HitSource source, std::function<double(double hz)> delayAt,
                    std::function<bool()> sweepsDown);

    void tick(double dt) override;
    // A sweep runs, or an unread record holds a hit.
    bool busy() const override;
    void draw(NVGcontext* vg, Rect area, float glow) override;
    void drawTrail(NVGcontext* vg, Rect area, float glow) override;

    // The first of 1, 2, 5, 10 .. 1000 ms not below `peak`, else whole seconds.
    static double fullScale(double peak);
    // Where `draw` writes the full scale in `area`, with room for "10000 ms".
    static Rect scaleArea(Rect area) { return {area.x + 4, area.y + 4, 44, 10}; }

    const std::array<double, kPoints>& curve() const { return curve_; }
    int peak() const { return peak_; }
    const std::array<Sweep, kSlots>& sweeps() const { return sweeps_; }
    uint64_t consumed() const { return consumed_; }

  private:
    double peakDelay() const { return curve_[peak_]; }
    double delay(double f) const;  // the curve between its points
    void takeHits();
    void place(Sweep& s) const;

    HitSource source_;
    std::function<double(double)> delayAt_;
    std::function<bool()> sweepsDown_;
    uint64_t consumed_;
    mutable uint64_t hitless_ = 0;  // records before this one hold no unread hit
    bool firstTick_ = true;
    std::array<double, kPoints> curve_{};
    int peak_ = 0;
    bool down_ = true;
    std::array<Sweep, kSlots> sweeps_{};
};

}  // namespace kit::ui
