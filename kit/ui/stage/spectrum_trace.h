// kit::ui::SpectrumTrace: the input's spectrum on the stage, as a filled,
// glowing line over the frequency axis. It analyses the newest 2048 samples
// of the mono input ring with its own FFT whenever audio has arrived, folds
// the bins into 256 bands and lets each band fall at 36 dB per second.
#pragma once

#include "kit/ui/stage/trace.h"

#include <nanovg.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

namespace kit::ui {

// The mono input ring the audio thread writes without locks.
struct ScopeSource {
    std::span<const std::atomic<float>> ring;  // 65536 samples
    const std::atomic<uint64_t>* written;      // samples written so far
    const std::atomic<double>* sampleRate;
};

class SpectrumTrace : public Trace {
  public:
    static constexpr int kSize = 2048;
    static constexpr int kBins = kSize / 2;
    static constexpr int kBands = 256;
    static constexpr float kFloor = -84.0f;  // dB at the bottom of the stage

    SpectrumTrace(ScopeSource source, std::function<NVGcolor()> colour);

    void tick(double dt) override;
    // The picture moves: the last tick moved a band, bands are falling, or
    // audio has arrived that would move one.
    bool busy() const override;
    void draw(NVGcontext* vg, Rect area, float glow) override;

    std::span<const float> levels() const { return levels_; }  // per bin, dB
    std::span<const float> bands() const { return bands_; }    // as displayed, dB
    // Analyses since construction.
    uint64_t analyses() const { return analyses_; }

  private:
    struct Complex {
        float re, im;
    };
    bool takeFrame(uint64_t back) const;
    void analyse() const;
    float bandLevel(int band, double binWidth) const;  // of the analysed frame, dB
    void fold(float fall);
    void fall(float fall);

    ScopeSource source_;
    std::function<NVGcolor()> colour_;
    std::array<float, kSize> window_;
    std::array<Complex, kBins> twiddle_;
    std::array<uint16_t, kSize> reversed_;
    std::array<double, kBands + 1> edges_;  // band edges in Hz
    // Analysis scratch; `busy` analyses too, to see whether new audio is news.
    mutable std::array<Complex, kSize> work_;
    mutable std::array<float, kSize> frame_;
    mutable std::array<float, kBins> levels_;
    mutable uint64_t analyses_ = 0;
    std::array<float, kBands> bands_;
    uint64_t lastWritten_ = 0;
    bool primed_ = false;
    bool moving_ = false;             // the last tick moved a band, or they are falling
    mutable uint64_t previewed_ = 0;  // the count `busy` last analysed at
};

}  // namespace kit::ui
