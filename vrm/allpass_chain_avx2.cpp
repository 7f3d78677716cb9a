// The chain on AVX2. A group of up to 2V sections runs as a wavefront: section
// s of the group works on sample tau - s at step tau, so within a step no
// section waits for another and the processor overlaps their feedback loops.
// Register j holds sections j and j + V, both channels each:
// [j left, j right | j + V left, j + V right]. Its input at a step is the
// previous register's output of the step before, lane for lane; only the first
// register needs a shuffle (the new sample below, section V - 1's output
// above). Before the wavefront is full and after it drains, a mask keeps the
// idle sections' memory and coefficients unchanged.
// Built for AVX2 only in the functions marked so; the caller checks the
// processor first.
#include "vrm/allpass_chain.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <utility>

#define AVX2_CODE __attribute__((target("avx2")))
#define AVX2_INLINE AVX2_CODE inline __attribute__((always_inline))

namespace vrm {
namespace {

// Registers per group: enough independent work per step to cover a section's
// feedback loop, few enough to keep each register's first memory and output
// in registers; fewer while gliding, when each also carries its coefficients.
constexpr int kMaxRegisters = 7;
constexpr int kMaxGlideRegisters = 4;

// Steady coefficients as broadcast pairs [a1 a1 | a1' a1'] and
// [a2 a2 | a2' a2']; while gliding as c = [a1 a2 | a1' a2'] with its increment,
// one add per step as the scalar code adds, unpacked into the pairs for use.
template <int V>
struct Group {
    __m256d a1[V], a2[V], inc[V], s1[V], out[V], c[V];
};

// The second memory lies off a section's critical loop, so it stays in memory
// (the compiler would otherwise spill what the loop needs most).
template <int V>
struct Slow {
    __m256d s2[V];
};

// Which sections a step runs: all of them, or while the wavefront fills, drains
// or both (a stretch shorter than the group), those whose lane's sample lies
// in [0, frames): section lag <= tau and lag > tau - frames.
enum Live { kAll, kFilling, kDraining, kBoth };

template <int V, bool Glide, Live Mask>
AVX2_INLINE void step(Group<V>& s, Slow<V>& m, __m128d x, __m256d tau, __m256d behind) {
    const __m256d first = _mm256_permute2f128_pd(_mm256_castpd128_pd256(x), s.out[V - 1], 0x20);
#pragma GCC unroll 64
    for (int j = V - 1; j >= 0; --j) {
        const __m256d in = j == 0 ? first : s.out[j - 1];
        __m256d a1, a2, c;
        if constexpr (Glide) {
            c = _mm256_add_pd(s.c[j], s.inc[j]);
            a1 = _mm256_movedup_pd(c);
            a2 = _mm256_permute_pd(c, 0xF);
        } else {
            a1 = s.a1[j];
            a2 = s.a2[j];
        }
        const __m256d out = _mm256_add_pd(_mm256_mul_pd(a2, in), s.s1[j]);
        const __m256d s1 = _mm256_add_pd(_mm256_mul_pd(a1, _mm256_sub_pd(in, out)), m.s2[j]);
        const __m256d s2 = _mm256_sub_pd(in, _mm256_mul_pd(a2, out));
        if constexpr (Mask != kAll) {
            // Sample of each lane: tau - j below, tau - j - V above.
            const __m256d lag = _mm256_set_pd(j + V, j + V, j, j);
            const __m256d started = _mm256_cmp_pd(lag, tau, _CMP_LE_OQ);
            const __m256d running = _mm256_cmp_pd(lag, behind, _CMP_GT_OQ);
            const __m256d live = Mask == kFilling    ? started
                                 : Mask == kDraining ? running
                                                     : _mm256_and_pd(started, running);
            s.s1[j] = _mm256_blendv_pd(s.s1[j], s1, live);
            m.s2[j] = _mm256_blendv_pd(m.s2[j], s2, live);
            if constexpr (Glide) s.c[j] = _mm256_blendv_pd(s.c[j], c, live);
        } else {
            s.s1[j] = s1;
            m.s2[j] = s2;
            if constexpr (Glide) s.c[j] = c;
        }
        s.out[j] = out;
    }
    asm("" : "+m"(m));
}

// The group's output: the lanes of its last section, L - 1.
template <int V, int L>
AVX2_INLINE __m128d lastOut(const Group<V>& s) {
    constexpr int r = (L - 1) % V;
    if constexpr ((L - 1) / V == 0)
        return _mm256_castpd256_pd128(s.out[r]);
    else
        return _mm256_extractf128_pd(s.out[r], 1);
}

// A step while the wavefront fills or drains.
template <int V, int L, bool Glide, Live Mask>
AVX2_INLINE void edge(Group<V>& s, Slow<V>& m, double* io, uint32_t tau, uint32_t frames) {
    const __m128d x = tau < frames ? _mm_loadu_pd(io + 2 * tau) : _mm_setzero_pd();
    step<V, Glide, Mask>(s, m, x, _mm256_set1_pd(double(tau)),
                         _mm256_set1_pd(double(tau) - double(frames)));
    if (tau >= L - 1) _mm_storeu_pd(io + 2 * (tau - (L - 1)), lastOut<V, L>(s));
}

// L sections in V = ceil(L / 2) registers; with L odd the last register's
// upper half idles.
template <int L, bool Glide>
AVX2_CODE void runGroup(AllpassDesign& d, int base, double* io, uint32_t frames) {
    constexpr int V = (L + 1) / 2;
    Group<V> s;
    Slow<V> m;
#pragma GCC unroll 64
    for (int j = 0; j < V; ++j) {
        const int lo = base + j;
        const bool pair = j + V < L;
        const int hi = pair ? base + j + V : lo;
        const AllpassDesign::Coefficients none;
        const AllpassDesign::Memory empty;
        const auto& c0 = d.current[lo];
        const auto& c1 = pair ? d.current[hi] : none;
        const auto& n0 = d.increment[lo];
        const auto& n1 = pair ? d.increment[hi] : none;
        const auto& l1 = pair ? d.stateLeft[hi] : empty;
        const auto& r1 = pair ? d.stateRight[hi] : empty;
        s.a1[j] = _mm256_set_pd(c1.a1, c1.a1, c0.a1, c0.a1);
        s.a2[j] = _mm256_set_pd(c1.a2, c1.a2, c0.a2, c0.a2);
        s.c[j] = _mm256_set_pd(c1.a2, c1.a1, c0.a2, c0.a1);
        s.inc[j] = _mm256_set_pd(n1.a2, n1.a1, n0.a2, n0.a1);
        s.s1[j] = _mm256_set_pd(r1.s1, l1.s1, d.stateRight[lo].s1, d.stateLeft[lo].s1);
        m.s2[j] = _mm256_set_pd(r1.s2, l1.s2, d.stateRight[lo].s2, d.stateLeft[lo].s2);
        s.out[j] = _mm256_setzero_pd();
    }
    // Steps [L - 1, frames) have every section at work.
    constexpr uint32_t kFull = L - 1;
    const uint32_t end = frames + kFull;
    uint32_t tau = 0;
    if (frames < kFull) {
        for (; tau < end; ++tau) edge<V, L, Glide, kBoth>(s, m, io, tau, frames);
    } else {
        for (; tau < kFull; ++tau) edge<V, L, Glide, kFilling>(s, m, io, tau, frames);
        const __m256d unused = _mm256_setzero_pd();
        for (; tau < frames; ++tau) {
            step<V, Glide, kAll>(s, m, _mm_loadu_pd(io + 2 * tau), unused, unused);
            _mm_storeu_pd(io + 2 * (tau - kFull), lastOut<V, L>(s));
        }
        for (; tau < end; ++tau) edge<V, L, Glide, kDraining>(s, m, io, tau, frames);
    }

    alignas(32) double lanes[4];
#pragma GCC unroll 64
    for (int j = 0; j < V; ++j) {
        const int k[2] = {base + j, base + j + V};
        const int halves = j + V < L ? 2 : 1;
        if constexpr (Glide) {
            _mm256_store_pd(lanes, s.c[j]);
            for (int h = 0; h < halves; ++h) d.current[k[h]] = {lanes[2 * h], lanes[2 * h + 1]};
        }
        _mm256_store_pd(lanes, s.s1[j]);
        for (int h = 0; h < halves; ++h) {
            d.stateLeft[k[h]].s1 = lanes[2 * h];
            d.stateRight[k[h]].s1 = lanes[2 * h + 1];
        }
        _mm256_store_pd(lanes, m.s2[j]);
        for (int h = 0; h < halves; ++h) {
            d.stateLeft[k[h]].s2 = lanes[2 * h];
            d.stateRight[k[h]].s2 = lanes[2 * h + 1];
        }
    }
}

template <bool Glide, int... L>
AVX2_CODE void runSized(int sections, AllpassDesign& d, int base, double* io, uint32_t frames,
                        std::integer_sequence<int, L...>) {
    ((sections == L + 1 ? runGroup<L + 1, Glide>(d, base, io, frames) : void()), ...);
}

}  // namespace

AVX2_CODE void runChainAvx2(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    if (n <= 0 || frames == 0) return;
    // Registers spread evenly over as few groups as fit, each register full
    // but perhaps the last one's.
    const int registers = (n + 1) / 2;
    const int most = glide ? kMaxGlideRegisters : kMaxRegisters;
    const int groups = (registers + most - 1) / most;
    int base = 0;
    for (int i = 0; i < groups; ++i) {
        const int size =
            std::min(2 * (registers / groups + (i < registers % groups ? 1 : 0)), n - base);
        if (glide)
            runSized<true>(size, d, base, io, frames,
                           std::make_integer_sequence<int, 2 * kMaxGlideRegisters>());
        else
            runSized<false>(size, d, base, io, frames,
                            std::make_integer_sequence<int, 2 * kMaxRegisters>());
        base += size;
    }
}

}  // namespace vrm

#endif  // __x86_64__
