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
#include <cstring>

namespace vrm {
namespace {

// A section's poles as the group delay sums them: a conjugate pair p, p* in
// one term, (1 - |p|^2) (1 / |e^jw - p|^2 + 1 / |e^jw - p*|^2) with the two
// fractions over one division, or (for real poles) two terms of one pole
// each, (1 - p^2) / |e^jw - p|^2.
struct Term {
    double re, im, weight;
};

using Terms = std::array<Term, 2 * AllpassDesign::kMaxSections>;

// Four angles side by side: each lane sums the terms in the same order, so a
// lane's sum has the bits one angle alone would give.
using Lanes = double __attribute__((vector_size(32)));
constexpr int kLanes = 4;

// The largest of the group delays (in samples) at the angles whose cosines and
// sines are c[0..angles) and s[0..angles), 0 < angles <= kMaxSections, padded
// to whole vectors; `pairs` conjugate pairs at the front of `terms`,
// `singles` real poles at its back.
inline __attribute__((always_inline)) double largestGroupDelayOf(const Terms& terms, int pairs,
                                                                 int singles, const double* c,
                                                                 const double* s, int angles) {
    double largest = 0.0;
    for (int k = 0; k < angles; k += kLanes) {
        Lanes ck, sk;
        std::memcpy(&ck, c + k, sizeof ck);
        std::memcpy(&sk, s + k, sizeof sk);
        Lanes sum = {};
        for (int i = 0; i < pairs; ++i) {
            const Term& t = terms[i];
            const Lanes dr = ck - t.re, below = sk - t.im, above = sk + t.im;
            const Lanes near = dr * dr + below * below, far = dr * dr + above * above;
            sum += t.weight * (near + far) / (near * far);
        }
        for (int i = int(terms.size()) - singles; i < int(terms.size()); ++i) {
            const Term& t = terms[i];
            const Lanes dr = ck - t.re;
            sum += t.weight / (dr * dr + sk * sk);
        }
        for (int j = 0; j < kLanes && k + j < angles; ++j) largest = std::max(largest, sum[j]);
    }
    return largest;
}

double largestGroupDelay(const Terms& terms, int pairs, int singles, const double* c,
                         const double* s, int angles) {
    return largestGroupDelayOf(terms, pairs, singles, c, s, angles);
}

#if defined(__x86_64__)
// The same with a whole vector per instruction: the divisions dominate.
__attribute__((target("avx2"))) double largestGroupDelayAvx2(const Terms& terms, int pairs,
                                                             int singles, const double* c,
                                                             const double* s, int angles) {
    return largestGroupDelayOf(terms, pairs, singles, c, s, angles);
}
#endif

}  // namespace

uint32_t chainTailSamples(const AllpassDesign& d) {
    const int n = d.count;
    if (n <= 0) return 0;
    // Each section's slowest pole radius, and its centre (the angle of its
    // poles) as cosine and sine, where the group delay peaks.
    Terms terms;
    std::array<double, AllpassDesign::kMaxSections> radius;
    alignas(32) std::array<double, AllpassDesign::kMaxSections + kLanes> c, s;
    int pairs = 0, singles = 0;
    double direct = 1.0;
    for (int k = 0; k < n; ++k) {
        const double a1 = d.target[k].a1, a2 = d.target[k].a2;
        const double gap = 4.0 * a2 - a1 * a1;
        if (gap > 0.0) {  // p = (-a1 +- j sqrt(gap)) / 2, |p|^2 = a2
            const double root = std::sqrt(gap);
            radius[k] = std::sqrt(a2);
            c[k] = -a1 / (2.0 * radius[k]);
            s[k] = root / (2.0 * radius[k]);
            terms[pairs++] = {-0.5 * a1, 0.5 * root, 1.0 - a2};
        } else {  // real poles, at angle 0 or pi
            radius[k] = 0.0;
            c[k] = a1 > 0.0 ? -1.0 : 1.0;
            s[k] = 0.0;
            const double root = std::sqrt(-gap);
            for (const double p : {(-a1 + root) * 0.5, (-a1 - root) * 0.5}) {
                terms[terms.size() - ++singles] = {p, 0.0, 1.0 - p * p};
                radius[k] = std::max(radius[k], std::abs(p));
            }
        }
        direct *= a2;
    }
    for (int k = n; k % kLanes != 0; ++k) {  // idle lanes repeat the first angle
        c[k] = c[0];
        s[k] = s[0];
    }
    const double slowest = *std::max_element(radius.begin(), radius.begin() + n);
    if (!(slowest < 1.0)) return uint32_t(INT32_MAX);  // does not decay: endless
    const double decay = -std::log(slowest);           // per sample

    // The largest group delay lies at one of the sections' centres.
#if defined(__x86_64__)
    const double arrival = __builtin_cpu_supports("avx2")
                               ? largestGroupDelayAvx2(terms, pairs, singles, c.data(), s.data(), n)
                               : largestGroupDelay(terms, pairs, singles, c.data(), s.data(), n);
#else
    const double arrival = largestGroupDelay(terms, pairs, singles, c.data(), s.data(), n);
#endif

    // The late part's level against the peak, as a factor above -80 dB.
    const double late = std::sqrt(std::max(1e-300, 1.0 - direct * direct) / std::max(arrival, 1.0));
    const double peak = std::max(std::abs(direct), late);
    const double fall = std::log(std::max(1.0, late / (1e-4 * peak)));

    // Sections that share the slowest pole ring as one cascade of them:
    // after its peak, the envelope (t/m)^(m-1) e^(-decay t) needs
    // x = decay * t with x - (m-1) ln(1 + x/(m-1)) = fall.
    // (A section's own decay -ln(radius) is within 5 % of the slowest's.)
    const double near = std::exp(-decay * 1.05);
    int shared = 0;
    for (int k = 0; k < n; ++k) shared += radius[k] >= near;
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
