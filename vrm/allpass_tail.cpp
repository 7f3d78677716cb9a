// The tail estimate. The last energy arrives at the chain's largest group
// delay; from there the response decays with the slowest pole. How long that
// takes to reach -80 dB depends on how loud the late part is against the
// peak: the direct sound of the chain is the product of the sections' a2,
// the rest of the unit energy is spread over the group delay, and where
// several sections share the slowest pole the decay is that of their
// cascade (t^(m-1) r^t, not r^t).
#include "vrm/allpass_tail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>

namespace vrm {
namespace {

struct Pole {
    double re, im;
};

using Poles = std::array<Pole, 2 * AllpassDesign::kMaxSections>;

// Four angles side by side: each lane sums its poles in the scalar order, so
// a lane's sum has the bits one angle alone would give.
using Lanes = double __attribute__((vector_size(32)));
constexpr int kLanes = 4;

// The largest of the group delays (in samples) at angular frequencies
// w[0..angles) (radians per sample), for 0 < angles <= kMaxSections. Each
// pole's term is (1 - |p|^2) / |e^jw - p|^2.
inline __attribute__((always_inline)) double largestGroupDelayOf(const Poles& poles, int count,
                                                                 const double* w, int angles) {
    std::array<double, AllpassDesign::kMaxSections + kLanes> c, s;
    for (int k = 0; k < angles; ++k) {
        c[k] = std::cos(w[k]);
        s[k] = std::sin(w[k]);
    }
    for (int k = angles; k % kLanes != 0; ++k) {  // idle lanes repeat the first angle
        c[k] = c[0];
        s[k] = s[0];
    }
    double largest = 0.0;
    for (int k = 0; k < angles; k += kLanes) {
        Lanes ck, sk;
        std::memcpy(&ck, c.data() + k, sizeof ck);
        std::memcpy(&sk, s.data() + k, sizeof sk);
        Lanes sum = {};
        for (int i = 0; i < count; ++i) {
            const Pole& p = poles[i];
            const Lanes dr = ck - p.re, di = sk - p.im;
            sum += (1.0 - (p.re * p.re + p.im * p.im)) / (dr * dr + di * di);
        }
        for (int j = 0; j < kLanes && k + j < angles; ++j) largest = std::max(largest, sum[j]);
    }
    return largest;
}

double largestGroupDelay(const Poles& poles, int count, const double* w, int angles) {
    return largestGroupDelayOf(poles, count, w, angles);
}

#if defined(__x86_64__)
// The same with a whole vector per instruction: the divisions dominate.
__attribute__((target("avx2"))) double largestGroupDelayAvx2(const Poles& poles, int count,
                                                             const double* w, int angles) {
    return largestGroupDelayOf(poles, count, w, angles);
}
#endif

}  // namespace

uint32_t chainTailSamples(const AllpassDesign& d) {
    const int n = d.count;
    if (n <= 0) return 0;
    Poles poles;
    std::array<double, AllpassDesign::kMaxSections> radius, angle;
    double direct = 1.0;
    for (int k = 0; k < n; ++k) {
        const double a1 = d.target[k].a1, a2 = d.target[k].a2;
        const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2, 0.0));
        const std::complex<double> p1 = (-a1 + root) * 0.5, p2 = (-a1 - root) * 0.5;
        poles[2 * k] = {p1.real(), p1.imag()};
        poles[2 * k + 1] = {p2.real(), p2.imag()};
        radius[k] = std::max(std::abs(p1), std::abs(p2));
        angle[k] = std::atan2(std::sqrt(std::max(0.0, 4.0 * a2 - a1 * a1)), -a1);
        direct *= a2;
    }
    const double slowest = *std::max_element(radius.begin(), radius.begin() + n);
    if (!(slowest < 1.0)) return uint32_t(INT32_MAX);  // does not decay: endless
    const double decay = -std::log(slowest);           // per sample

    // The largest group delay lies at one of the sections' centres.
#if defined(__x86_64__)
    const double arrival = __builtin_cpu_supports("avx2")
                               ? largestGroupDelayAvx2(poles, 2 * n, angle.data(), n)
                               : largestGroupDelay(poles, 2 * n, angle.data(), n);
#else
    const double arrival = largestGroupDelay(poles, 2 * n, angle.data(), n);
#endif

    // The late part's level against the peak, as a factor above -80 dB.
    const double late = std::sqrt(std::max(1e-300, 1.0 - direct * direct) / std::max(arrival, 1.0));
    const double peak = std::max(std::abs(direct), late);
    const double fall = std::log(std::max(1.0, late / (1e-4 * peak)));

    // Sections that share the slowest pole ring as one cascade of them:
    // after its peak, the envelope (t/m)^(m-1) e^(-decay t) needs
    // x = decay * t with x - (m-1) ln(1 + x/(m-1)) = fall.
    int shared = 0;
    for (int k = 0; k < n; ++k) shared += -std::log(radius[k]) <= decay * 1.05;
    double x = fall;
    if (shared > 1) {
        const double m = shared - 1;
        for (int i = 0; i < 30; ++i) {
            const double g = x - m * std::log1p(x / m) - fall;
            const double slope = 1.0 - 1.0 / (1.0 + x / m);
            const double next = std::max(fall, x - g / std::max(slope, 1e-6));
            if (next == x) break;  // a fixed point: the steps left would not move it
            x = next;
        }
    }
    const double tail = std::ceil(arrival + x / decay);
    return tail >= double(INT32_MAX) ? uint32_t(INT32_MAX) : uint32_t(tail);
}

}  // namespace vrm
