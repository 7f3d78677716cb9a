// The chain on SSE2, one register per section holding both channels. The
// sections of a group run as a wavefront: section g works on sample tau - g at
// step tau, so the sections of one step do not wait for each other and the
// processor overlaps their feedback loops. Before the wavefront is full and
// after it drains, a mask keeps the idle sections' memory and coefficients
// unchanged.
#include "vrm/allpass_chain.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <algorithm>

namespace vrm {
namespace {

// Sections per group: enough independent work per step to cover a section's
// feedback loop, few enough to keep each section's first memory and output in
// registers; fewer while gliding, when each also carries its coefficients.
constexpr int kMaxGroup = 7;
constexpr int kMaxGlideGroup = 4;

// Coefficients as broadcast pairs [a1 a1] and [a2 a2] while steady; while
// gliding as c = [a1 a2] with its increment, one add per step as the scalar
// code adds, unpacked into the pairs for use.
template <int G>
struct Group {
    __m128d a1[G], a2[G], c[G], inc[G], s1[G], out[G];
};

// The second memory lies off a section's critical loop, so it stays in memory
// (the compiler would otherwise spill what the loop needs most).
template <int G>
struct Slow {
    __m128d s2[G];
};

// Which sections a step runs: all of them, or while the wavefront fills, drains
// or both (a stretch shorter than the group), those whose sample lies in
// [0, frames): section g <= tau and g > tau - frames.
enum Live { kAll, kFilling, kDraining, kBoth };

inline __m128d select(__m128d mask, __m128d yes, __m128d no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}

template <int G, bool Glide, Live Mask>
inline __attribute__((always_inline)) void step(Group<G>& s, Slow<G>& m, __m128d x, __m128d tau,
                                                __m128d behind) {
#pragma GCC unroll 64
    for (int g = G - 1; g >= 0; --g) {
        const __m128d in = g == 0 ? x : s.out[g - 1];
        __m128d a1, a2, c;
        if constexpr (Glide) {
            c = _mm_add_pd(s.c[g], s.inc[g]);
            a1 = _mm_unpacklo_pd(c, c);
            a2 = _mm_unpackhi_pd(c, c);
        } else {
            a1 = s.a1[g];
            a2 = s.a2[g];
        }
        const __m128d out = _mm_add_pd(_mm_mul_pd(a2, in), s.s1[g]);
        const __m128d s1 = _mm_add_pd(_mm_mul_pd(a1, _mm_sub_pd(in, out)), m.s2[g]);
        const __m128d s2 = _mm_sub_pd(in, _mm_mul_pd(a2, out));
        if constexpr (Mask != kAll) {
            const __m128d lag = _mm_set1_pd(g);
            const __m128d started = _mm_cmple_pd(lag, tau);
            const __m128d running = _mm_cmpgt_pd(lag, behind);
            const __m128d live = Mask == kFilling    ? started
                                 : Mask == kDraining ? running
                                                     : _mm_and_pd(started, running);
            s.s1[g] = select(live, s1, s.s1[g]);
            m.s2[g] = select(live, s2, m.s2[g]);
            if constexpr (Glide) s.c[g] = select(live, c, s.c[g]);
        } else {
            s.s1[g] = s1;
            m.s2[g] = s2;
            if constexpr (Glide) s.c[g] = c;
        }
        s.out[g] = out;
    }
    asm("" : "+m"(m.s2));
}

// A step while the wavefront fills or drains.
template <int G, bool Glide, Live Mask>
inline __attribute__((always_inline)) void edge(Group<G>& s, Slow<G>& m, double* io, uint32_t tau,
                                                uint32_t frames) {
    const __m128d x = tau < frames ? _mm_loadu_pd(io + 2 * tau) : _mm_setzero_pd();
    step<G, Glide, Mask>(s, m, x, _mm_set1_pd(double(tau)),
                         _mm_set1_pd(double(tau) - double(frames)));
    if (tau >= G - 1) _mm_storeu_pd(io + 2 * (tau - (G - 1)), s.out[G - 1]);
}

template <int G, bool Glide>
void runGroup(AllpassDesign& d, int base, double* io, uint32_t frames) {
    Group<G> s;
    Slow<G> m;
#pragma GCC unroll 64
    for (int g = 0; g < G; ++g) {
        const int k = base + g;
        s.a1[g] = _mm_set1_pd(d.current[k].a1);
        s.a2[g] = _mm_set1_pd(d.current[k].a2);
        s.c[g] = _mm_set_pd(d.current[k].a2, d.current[k].a1);
        s.inc[g] = _mm_set_pd(d.increment[k].a2, d.increment[k].a1);
        s.s1[g] = _mm_set_pd(d.stateRight[k].s1, d.stateLeft[k].s1);
        m.s2[g] = _mm_set_pd(d.stateRight[k].s2, d.stateLeft[k].s2);
        s.out[g] = _mm_setzero_pd();
    }
    // Steps [G - 1, frames) have every section at work.
    constexpr uint32_t kFull = G - 1;
    const uint32_t end = frames + kFull;
    uint32_t tau = 0;
    if (frames < kFull) {
        for (; tau < end; ++tau) edge<G, Glide, kBoth>(s, m, io, tau, frames);
    } else {
        for (; tau < kFull; ++tau) edge<G, Glide, kFilling>(s, m, io, tau, frames);
        const __m128d unused = _mm_setzero_pd();
        for (; tau < frames; ++tau) {
            step<G, Glide, kAll>(s, m, _mm_loadu_pd(io + 2 * tau), unused, unused);
            _mm_storeu_pd(io + 2 * (tau - kFull), s.out[G - 1]);
        }
        for (; tau < end; ++tau) edge<G, Glide, kDraining>(s, m, io, tau, frames);
    }

#pragma GCC unroll 64
    for (int g = 0; g < G; ++g) {
        const int k = base + g;
        if constexpr (Glide) {
            d.current[k].a1 = _mm_cvtsd_f64(s.c[g]);
            d.current[k].a2 = _mm_cvtsd_f64(_mm_unpackhi_pd(s.c[g], s.c[g]));
        }
        d.stateLeft[k].s1 = _mm_cvtsd_f64(s.s1[g]);
        d.stateRight[k].s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s.s1[g], s.s1[g]));
        d.stateLeft[k].s2 = _mm_cvtsd_f64(m.s2[g]);
        d.stateRight[k].s2 = _mm_cvtsd_f64(_mm_unpackhi_pd(m.s2[g], m.s2[g]));
    }
}

template <bool Glide, int... G>
void runSized(int size, AllpassDesign& d, int base, double* io, uint32_t frames,
              std::integer_sequence<int, G...>) {
    ((size == G + 1 ? runGroup<G + 1, Glide>(d, base, io, frames) : void()), ...);
}

}  // namespace

void runChainSse2(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    if (n <= 0 || frames == 0) return;
    const int most = glide ? kMaxGlideGroup : kMaxGroup;
    const int groups = (n + most - 1) / most;
    int base = 0;
    for (int i = 0; i < groups; ++i) {
        const int size = n / groups + (i < n % groups ? 1 : 0);
        if (glide)
            runSized<true>(size, d, base, io, frames,
                           std::make_integer_sequence<int, kMaxGlideGroup>());
        else
            runSized<false>(size, d, base, io, frames,
                            std::make_integer_sequence<int, kMaxGroup>());
        base += size;
    }
}

}  // namespace vrm

#endif  // __x86_64__
