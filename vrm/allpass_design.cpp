/*
 * Turns four settings into a cascade of second-order all-pass sections and computes the delay they
 * give. designSections spreads the sections' centre frequencies, converts them to target
 * coefficients and sets the per-sample increments that carry current to target. restart sets the
 * rate and has to come before a design for a new one, since the frequency limit, the angles and
 * the glide length derive from it.
 */
#include "vrm/allpass_design.h"

#include "vrm/tuning.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace vrm {
namespace {

constexpr double kDelayNodes[2][5] = {
    {0.215, 0.505, 0.97, 1.69, 2.76},
    {0.77, 1.0, 1.4, 2.04, 3.02},
};

}  // namespace

double sectionDelayFactor(double pinch, int direction) {
    const double* node = kDelayNodes[direction != 0 ? 1 : 0];
    const double p = std::clamp(pinch, 0.0, 1.0);
    // The cap keeps node[k + 1] inside the table: at pinch 1, k stays 3 and the fraction 1 yields
    // the last node.
    const int k = std::min(int(4.0 * p), 3);
    return node[k] + (node[k + 1] - node[k]) * (4.0 * p - k);
}

int sectionCount(double amount, double frequency, double pinch, int direction) {
    const long byAmount = std::lround(std::clamp(amount, 0.0, 100.0) / 100.0 * 64.0);
    // At 20 Hz, pinch 1, direction 0, a section delays 2.76 periods: 20 / 2.76 = 7.2 gives 7
    // sections, about 0.97 s, even at full amount.
    const long byDelay = long(std::trunc(frequency / sectionDelayFactor(pinch, direction)));
    return int(std::min(byAmount, byDelay));
}

void AllpassDesign::restart(double rate) {
    sampleRate = rate;
    designed = false;
    count = 0;
    frequency = 0.0;
    pinch = 0.0;
    direction = 0;
    // At least 1, since designSections divides by it.
    crossfadeLength =
        std::max<uint32_t>(1, uint32_t(rate * (tuning::kCoefficientGlideMs / 1000.0)));
    clearDesign();
}

void AllpassDesign::clearDesign() {
    current = target;
    crossfadeLeft = 0;
    stateLeft.fill({});
    stateRight.fill({});
}

bool AllpassDesign::designSections(int n, double f, double p, int dir) {
    n = std::clamp(n, 0, kMaxSections);
    p = std::clamp(p, 0.0, 1.0);
    if (designed && n == count && f == frequency && p == pinch && dir == direction) return false;
    const int oldCount = designed ? count : 0;
    count = n;
    frequency = f;
    pinch = p;
    direction = dir;

    const double q = 2.0 * std::pow(4.0, p);
    const double sign = dir == 0 ? 1.0 : -1.0;
    // The cap holds the angles to 0.9 pi, so sine and alpha stay positive and a2 below 1: the
    // poles lie inside the unit circle.
    const double limit = 0.45 * sampleRate;
    const double anchor = std::max(std::min(f, limit), 10.0);
    // In stages over all sections, so that the processor overlaps the
    // sections' long chains of library calls and divisions; the arithmetic
    // stages two sections at a time.
    if (n != spreadCount || p != spreadPinch || dir != spreadDirection) {
        const double span = 4.0 * std::pow(0.125, p);
        const double offset = 0.35 * std::pow(4.0, -p);
        const double warp = (sign - 3.0 / span) * std::numbers::ln2;
        std::array<double, kMaxSections> x;
        if (std::abs(warp) < 1e-9) {
            for (int i = 0; i < n; ++i) x[i] = span * i / n;
        } else {
            // With warp near 0 this form would tend to 0 / 0, hence the even spacing above. At
            // pinch 0, direction 0, span is 4, stretch 1 and warp 0.173, so the middle section
            // gets x = 2.34 rather than 2.
            const double stretch = std::expm1(warp * span);
            for (int i = 0; i < n; ++i) x[i] = std::log1p(stretch * i / n) / warp;
        }
        for (int i = 0; i < n; ++i) spread[i] = std::exp2((x[i] - offset) * sign);
        spreadCount = n;
        spreadPinch = p;
        spreadDirection = dir;
    }
    using Pair = double __attribute__((vector_size(16)));
    auto pairAt = [](const double* v) {
        Pair r;
        std::memcpy(&r, v, sizeof r);
        return r;
    };
    // With n odd the last pair has a spare lane; kMaxSections is even, so it stays inside the
    // arrays, and the bound on h below drops its result.
    const int pairs = (n + 1) / 2;
    alignas(16) std::array<double, kMaxSections> w{}, sine{}, cosine{};
    for (int i = 0; i < pairs; ++i) {
        Pair fi = anchor * pairAt(spread.data() + 2 * i);
        fi = limit < fi ? limit : fi;  // std::min(fi, limit), lane by lane
        fi = fi < 10.0 ? 10.0 : fi;    // std::max(fi, 10.0)
        const Pair wi = 2.0 * std::numbers::pi * fi / sampleRate;
        std::memcpy(w.data() + 2 * i, &wi, sizeof wi);
    }
    for (int i = 0; i < n; ++i) {
        sine[i] = std::sin(w[i]);
        cosine[i] = std::cos(w[i]);
    }
    for (int i = 0; i < pairs; ++i) {
        const Pair alpha = pairAt(sine.data() + 2 * i) / (2.0 * q);
        const Pair a1 = -2.0 * pairAt(cosine.data() + 2 * i) / (1.0 + alpha);
        const Pair a2 = (1.0 - alpha) / (1.0 + alpha);
        for (int h = 0; h < 2 && 2 * i + h < n; ++h) target[2 * i + h] = {a1[h], a2[h]};
    }
    // Added sections start at their target with empty memory, so their increment comes out zero;
    // those already running keep their memory.
    for (int i = oldCount; i < n; ++i) {
        current[i] = target[i];
        stateLeft[i] = {};
        stateRight[i] = {};
    }
    if (!designed) {
        current = target;
        designed = true;
        return true;
    }
    // Starts from current, not the old target, so a change in mid-glide continues without a jump
    // and takes the full length again.
    for (int i = 0; i < n; ++i) {
        const Pair step = (Pair{target[i].a1, target[i].a2} - Pair{current[i].a1, current[i].a2}) /
                          double(crossfadeLength);
        increment[i] = {step[0], step[1]};
    }
    crossfadeLeft = crossfadeLength;
    return true;
}

double AllpassDesign::groupDelayMs(double frequencyHz) const {
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    const double cw = std::cos(w);
    const double sw = std::sin(w);
    double samples = 0.0;
    for (int i = 0; i < count; ++i) {
        const double a1 = target[i].a1;
        const double a2 = target[i].a2;
        const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2, 0.0));
        for (const std::complex<double> pole : {(-a1 + root) * 0.5, (-a1 - root) * 0.5}) {
            const double pr = pole.real();
            const double pi = pole.imag();
            // A pole of radius 0.9 right at this angle adds 0.19 / 0.01 = 19 samples.
            samples +=
                (1.0 - (pr * pr + pi * pi)) / ((cw - pr) * (cw - pr) + (sw - pi) * (sw - pi));
        }
    }
    return samples * 1000.0 / sampleRate;
}

}  // namespace vrm
