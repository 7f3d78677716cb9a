#include "kit/ui/stage/dispersion_trace.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/glow.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit::ui {
namespace {

constexpr int kLast = DispersionTrace::kPoints - 1;
constexpr double kNoDelay = 0.05;   // ms: below this peak there is nothing to show
constexpr double kSweepTime = 0.5;  // s on screen for a peak delay of 20 ms

// The frequency of curve point i (a fractional i lies between points).
double pointFrequency(double i) {
    return 20.0 * std::pow(1000.0, i / kLast);
}

// The frequencies of the curve's points, computed once.
const std::array<double, DispersionTrace::kPoints>& pointFrequencies() {
    static const auto table = [] {
        std::array<double, DispersionTrace::kPoints> t;
        for (int i = 0; i < DispersionTrace::kPoints; ++i) t[i] = pointFrequency(i);
        return t;
    }();
    return table;
}

}  // namespace

DispersionTrace::DispersionTrace(HitSource source, std::function<double(double)> delayAt,
                                 std::function<bool()> sweepsDown)
    : source_(std::move(source)), delayAt_(std::move(delayAt)), sweepsDown_(std::move(sweepsDown)) {
    const uint64_t n = readCount(source_.written);
    consumed_ = n - std::min(n, kLookBack);
}

double DispersionTrace::fullScale(double peak) {
    static constexpr double series[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (double m : series)
        if (m >= peak) return m;
    return std::ceil(peak / 1000.0) * 1000.0;
}

double DispersionTrace::delay(double f) const {
    const double q = axisPosition(f) * kLast;
    const int k = std::min(int(q), kLast - 1);
    return curve_[k] + (curve_[k + 1] - curve_[k]) * (q - k);
}

void DispersionTrace::tick(double dt) {
    const auto& f = pointFrequencies();
    for (int i = 0; i < kPoints; ++i) curve_[i] = std::max(0.0, delayAt_(f[i]));
    peak_ = int(std::max_element(curve_.begin(), curve_.end()) - curve_.begin());
    down_ = sweepsDown_();

    const bool nothing = peakDelay() < kNoDelay;
    for (Sweep& s : sweeps_) {
        if (s.finished || nothing)
            s = Sweep{};
        else if (s.active)
            s.elapsed += dt * 1000.0 / s.stretch;
    }
    takeHits();
    for (Sweep& s : sweeps_)
        if (s.active) place(s);
}

void DispersionTrace::takeHits() {
    const bool first = firstTick_;
    firstTick_ = false;
    const uint64_t n = readCount(source_.written);
    const uint64_t kept = source_.slots - 1;  // records the writer cannot be inside
    uint64_t remaining = n > consumed_ ? n - consumed_ : 0;
    const double p = peakDelay();
    const double m = std::max(kNoDelay, p);
    const double stretch = std::pow(3.0, std::log10(m / 20.0)) * kSweepTime * 1000.0 / m;

    for (uint64_t i = std::max(consumed_, n >= kept ? n - kept : 0); i < n; ++i) {
        const float high = source_.high(uint32_t(i % source_.slots));
        const uint64_t now = readCount(source_.written);
        if (now >= kept && i < now - kept) continue;  // overwritten meanwhile
        if (remaining > 0) --remaining;               // records after this one
        if (high < 0.5f || p < kNoDelay) continue;
        // At the first tick a hit is placed as if followed since it happened
        // (each later record is one millisecond of audio).
        const double elapsed = first ? double(remaining) / stretch : 0.0;
        if (elapsed >= p) continue;

        auto slot =
            std::find_if(sweeps_.begin(), sweeps_.end(), [](const Sweep& s) { return !s.active; });
        if (slot == sweeps_.end()) {
            // All busy: take over the one shown the longest.
            slot = sweeps_.begin();
            for (auto it = sweeps_.begin(); it != sweeps_.end(); ++it)
                if (it->stretch * it->elapsed > slot->stretch * slot->elapsed) slot = it;
        }
        *slot = Sweep{};
        slot->active = true;
        slot->elapsed = elapsed;
        slot->stretch = stretch;
        if (first && remaining > 0) {
            // Caught up mid-way: the trail starts at the start end of the axis.
            slot->prevFreq = down_ ? 20000.0 : 20.0;
            slot->prevValid = true;
        }
    }
    consumed_ = n;
}

void DispersionTrace::place(Sweep& s) const {
    const double p = peakDelay();
    if (s.elapsed >= p) {
        s.finished = true;
        s.freq = pointFrequency(peak_);
        s.freqValid = true;
        return;
    }
    const int start = down_ ? kLast : 0;
    const int step = down_ ? -1 : 1;
    s.freqValid = false;
    if (p < kNoDelay || s.elapsed < 0.0 || curve_[start] > s.elapsed || start == peak_) return;
    // Where the delay equals the time since the hit, between the start end and the peak.
    for (int k = start; k != peak_; k += step) {
        const int g = k + step;
        if (curve_[g] < s.elapsed) continue;
        const double rise = curve_[g] - curve_[k];
        const double t = rise > 0.0 ? (s.elapsed - curve_[k]) / rise : 1.0;
        s.freq = pointFrequency(k + (g - k) * t);
        s.freqValid = true;
        return;
    }
}

bool DispersionTrace::busy() const {
    if (std::any_of(sweeps_.begin(), sweeps_.end(), [](const Sweep& s) { return s.active; }))
        return true;
    // The audio thread writes a record every millisecond, hit or not: only an
    // unread hit is news. Records found without one are not looked at again.
    const uint64_t n = readCount(source_.written);
    const uint64_t kept = source_.slots - 1;
    for (uint64_t i = std::max({consumed_, hitless_, n >= kept ? n - kept : 0}); i < n; ++i)
        if (source_.high(uint32_t(i % source_.slots)) >= 0.5f) return true;
    hitless_ = n;
    return false;
}

void DispersionTrace::draw(NVGcontext* vg, Rect a, float glow) {
    const double p = peakDelay();
    if (p < kNoDelay) return;
    const double scale = fullScale(p);
    nvgBeginPath(vg);
    for (int i = 0; i < kPoints; ++i) {
        const float x = a.x + float(i) / kLast * a.w;
        const float y = a.y + a.h - float(std::clamp(curve_[i] / scale, 0.0, 1.0)) * a.h;
        if (i == 0)
            nvgMoveTo(vg, x, y);
        else
            nvgLineTo(vg, x, y);
    }
    strokeGlow(vg, role(Role::Accent), 1.5f, glow * 0.5f);
    char label[32];
    std::snprintf(label, sizeof label, "%g ms", scale);
    const Rect at = scaleArea(a);
    drawText(vg, at.x, at.y, label, "mono", 9.0f, rgb(colour::faint),
             NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
}

void DispersionTrace::drawTrail(NVGcontext* vg, Rect a, float glow) {
    const double scale = fullScale(peakDelay());
    auto at = [&](double f, float* x, float* y) {
        *x = a.x + float(axisPosition(f)) * a.w;
        *y = a.y + a.h - float(std::clamp(delay(f) / scale, 0.0, 1.0)) * a.h;
    };
    const NVGcolor bright = role(Role::AccentBright);
    const auto& points = pointFrequencies();
    for (Sweep& s : sweeps_) {
        if (!s.active || !s.freqValid) continue;
        const double to = s.freq;
        const double from = s.prevValid ? s.prevFreq : s.freq;
        s.prevFreq = to;
        s.prevValid = true;

        // Along the curve through every curve point passed on the way.
        float x, y;
        nvgBeginPath(vg);
        at(from, &x, &y);
        nvgMoveTo(vg, x, y);
        if (to > from) {
            for (int j = 0; j < kPoints; ++j) {
                const double v = points[j];
                if (v <= from || v >= to) continue;
                at(v, &x, &y);
                nvgLineTo(vg, x, y);
            }
        } else {
            for (int j = kLast; j >= 0; --j) {
                const double v = points[j];
                if (v >= from || v <= to) continue;
                at(v, &x, &y);
                nvgLineTo(vg, x, y);
            }
        }
        at(to, &x, &y);
        nvgLineTo(vg, x, y);
        strokeGlow(vg, bright, 2.0f, glow);
        nvgBeginPath(vg);
        nvgCircle(vg, x, y, 2.5f);
        nvgFillColor(vg, bright);
        nvgFill(vg);
    }
}

}  // namespace kit::ui
