#include "kit/ui/stage/spectrum_trace.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::ui {
namespace {

// The 11 low bits of i in reverse order.
uint16_t reverse11(int i) {
    int r = 0;
    for (int b = 0; b < 11; ++b) r |= ((i >> b) & 1) << (10 - b);
    return uint16_t(r);
}

constexpr double kFallPerSecond = 36.0;   // dB
constexpr double kHistory = 0.5;          // seconds shown at once by the first tick
constexpr uint64_t kLongestBack = 47104;  // keeps the oldest frame well inside the ring
constexpr double kFramesPerSecond = 60.0;
// dB: a band that moves less stays on the same pixel row of even a tall stage.
constexpr float kStill = 0.01f;

float shown(float band) {
    return std::clamp(band, SpectrumTrace::kFloor, 0.0f);
}

}  // namespace

SpectrumTrace::SpectrumTrace(ScopeSource source, std::function<NVGcolor()> colour)
    : source_(source), colour_(std::move(colour)) {
    const double pi = std::numbers::pi;
    for (int i = 0; i < kSize; ++i) {
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * pi * i / kSize));
        reversed_[i] = reverse11(i);
    }
    for (int j = 0; j < kBins; ++j) {
        const float a = -2.0f * std::numbers::pi_v<float> * float(j) / float(kSize);
        twiddle_[j] = {std::cos(a), std::sin(a)};
    }
    for (int i = 0; i <= kBands; ++i) edges_[i] = 20.0 * std::pow(1000.0, double(i) / kBands);
    work_.fill({0.0f, 0.0f});
    frame_.fill(0.0f);
    levels_.fill(-120.0f);
    bands_.fill(kFloor);
}

bool SpectrumTrace::takeFrame(uint64_t back) const {
    const uint64_t size = source_.ring.size();
    const uint64_t n = readCount(source_.written);
    if (n < back + kSize || back + kSize > size) return false;
    const uint64_t first = n - back - kSize;
    for (int i = 0; i < kSize; ++i)
        frame_[i] = source_.ring[(first + i) % size].load(std::memory_order_relaxed);
    // Valid only if the writer has not come round onto what was copied.
    const uint64_t again = readCount(source_.written);
    return again + kSize + back - n <= size;
}

void SpectrumTrace::analyse() const {
    ++analyses_;
    for (int i = 0; i < kSize; ++i) work_[reversed_[i]] = {frame_[i] * window_[i], 0.0f};
    for (int b = 2; b <= kSize; b *= 2) {
        const int half = b / 2, stride = kSize / b;
        for (int s = 0; s < kSize; s += b) {
            for (int k = 0; k < half; ++k) {
                const Complex w = twiddle_[stride * k];
                Complex& lo = work_[s + k];
                Complex& hi = work_[s + k + half];
                const Complex t = {w.re * hi.re - w.im * hi.im, w.re * hi.im + w.im * hi.re};
                hi = {lo.re - t.re, lo.im - t.im};
                lo = {lo.re + t.re, lo.im + t.im};
            }
        }
    }
    for (int k = 0; k < kBins; ++k) {
        const float m = std::hypot(work_[k].re, work_[k].im) * 4.0f / float(kSize);
        levels_[k] = 20.0f * std::log10(std::max(m, 0.000001f));
    }
}

float SpectrumTrace::bandLevel(int i, double bin) const {
    const double lo = edges_[i], hi = edges_[i + 1];
    if (bin > hi - lo) {
        // Narrower than a bin: between the two nearest bins.
        const double pos = (lo + hi) / 2.0 / bin;
        const int k = std::min(int(pos), kBins - 2);
        return float(levels_[k] + (levels_[k + 1] - levels_[k]) * (pos - k));
    }
    float v = kFloor;
    const int last = std::min(int(hi / bin), kBins - 1);
    for (int k = int(lo / bin); k <= last; ++k) v = std::max(v, levels_[k]);
    return v;
}

void SpectrumTrace::fold(float d) {
    const double bin = source_.sampleRate->load(std::memory_order_relaxed) / kSize;
    if (!(bin > 0.0)) return fall(d);
    for (int i = 0; i < kBands; ++i) bands_[i] = std::max(bands_[i] - d, bandLevel(i, bin));
}

void SpectrumTrace::fall(float d) {
    for (float& b : bands_) b = std::max(b - d, kFloor);
}

void SpectrumTrace::tick(double dt) {
    if (!primed_) {
        // Fill the display with the last half second, as if it had been running.
        primed_ = true;
        const double r = source_.sampleRate->load(std::memory_order_relaxed);
        const uint64_t hop = std::max<uint64_t>(1, uint64_t(r / kFramesPerSecond));
        uint64_t back = std::min(uint64_t(r * kHistory), kLongestBack);
        if (back >= hop) {
            back -= back % hop;
            for (; back >= hop; back -= hop) {
                if (!takeFrame(back)) continue;
                analyse();
                fold(0.6f);
            }
        }
        previewed_ = 0;  // the history frames took its place
    }
    const float d = float(kFallPerSecond * dt);
    const uint64_t n = readCount(source_.written);
    if (n != lastWritten_ && n >= uint64_t(kSize) && (n == previewed_ || takeFrame(0))) {
        const auto before = bands_;
        lastWritten_ = n;
        if (n != previewed_) analyse();
        fold(d);
        moving_ = false;
        for (int i = 0; i < kBands; ++i)
            moving_ = moving_ || std::abs(shown(bands_[i]) - shown(before[i])) > kStill;
        return;
    }
    lastWritten_ = n;
    fall(d);
    // Without new audio, bands above the floor go on falling.
    moving_ = std::any_of(bands_.begin(), bands_.end(), [](float b) { return b > kFloor; });
}

bool SpectrumTrace::busy() const {
    if (moving_) return true;
    const uint64_t n = readCount(source_.written);
    // No new audio (the transport stopped): bands above the floor will fall.
    if (n == lastWritten_ || n < uint64_t(kSize))
        return std::any_of(bands_.begin(), bands_.end(), [](float b) { return b > kFloor; });
    // New audio is news only when it would move a band: silence, or a steady
    // tone whose spectrum has settled, keeps arriving without changing the
    // picture. One frame's fall stands for the time until the next tick, which
    // folds the frame analysed here unless more audio came meanwhile.
    const double bin = source_.sampleRate->load(std::memory_order_relaxed) / kSize;
    if (!(bin > 0.0) || !takeFrame(0)) return false;
    analyse();
    previewed_ = n;
    const float d = float(kFallPerSecond / kFramesPerSecond);
    for (int i = 0; i < kBands; ++i) {
        const float next = std::max(bands_[i] - d, bandLevel(i, bin));
        if (std::abs(shown(next) - shown(bands_[i])) > kStill) return true;
    }
    return false;
}

void SpectrumTrace::draw(NVGcontext* vg, Rect a, float glow) {
    static constexpr struct {
        double f;
        const char* label;
    } grid[] = {{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}};
    for (const auto& g : grid) {
        const float x = a.x + float(axisPosition(g.f)) * a.w;
        nvgBeginPath(vg);
        nvgMoveTo(vg, x, a.y);
        nvgLineTo(vg, x, a.y + a.h);
        nvgStrokeWidth(vg, 1.0f);
        nvgStrokeColor(vg, rgb(colour::hairline, 0.45f));
        nvgStroke(vg);
        drawText(vg, x + 4, a.y + a.h - 4, g.label, "mono", 9.0f, rgb(colour::faint),
                 NVG_ALIGN_LEFT | NVG_ALIGN_BOTTOM);
    }

    auto point = [&](int i, float* x, float* y) {
        *x = a.x + (float(i) + 0.5f) / kBands * a.w;
        *y = a.y + a.h - a.h * std::clamp((bands_[i] - kFloor) / -kFloor, 0.0f, 1.0f);
    };
    const NVGcolor c = colour_();
    float x, y;
    nvgBeginPath(vg);
    nvgMoveTo(vg, a.x, a.y + a.h);
    for (int i = 0; i < kBands; ++i) {
        point(i, &x, &y);
        nvgLineTo(vg, x, y);
    }
    nvgLineTo(vg, a.x + a.w, a.y + a.h);
    nvgFillColor(vg, nvgTransRGBAf(c, 0.16f));
    nvgFill(vg);

    nvgBeginPath(vg);
    point(0, &x, &y);
    nvgMoveTo(vg, x, y);
    for (int i = 0; i < kBands; ++i) {
        point(i, &x, &y);
        nvgLineTo(vg, x, y);
    }
    strokeGlow(vg, nvgTransRGBAf(c, 0.8f), 1.25f, glow * 0.5f);
}

}  // namespace kit::ui
