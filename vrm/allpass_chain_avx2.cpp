// The chain on AVX2: each 256-bit register holds two neighbouring sections,
// both channels each: [section k left, right | section k + 1 left, right].
// Sections of a group run as a skewed pipeline: section g works on sample
// tau - g at step tau, so a register's upper half is one sample behind its
// lower half and takes its input from the lower half's previous output (one
// lane shuffle per register and step). Within a step no section waits for
// another, which hides the sections' feedback loops. Before the pipeline is
// full and after it drains, a mask keeps the idle sections' memory unchanged.
// Built for AVX2 only in the functions marked so; the caller checks the
// processor first.
#include "vrm/allpass_chain.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <utility>

#define AVX2_CODE __attribute__((target("avx2")))

namespace vrm {
namespace {

// Registers per group (two sections each): enough independent work per step to
// cover the 12-cycle feedback loop of a section, few enough to stay mostly in
// registers; fewer while gliding, when each carries its coefficients along.
constexpr int kMaxRegisters = 8;
constexpr int kMaxGlideRegisters = 4;

// Coefficients as broadcast pairs [a1 a1 | a1 a1] and [a2 a2 | a2 a2] while
// steady; while gliding as c = [a1 a2 | a1 a2] with its increment, one add per
// step, unpacked into the broadcast pairs for use.
template <int V>
struct Group {
    __m256d a1[V], a2[V], c[V], inc[V], s1[V], s2[V], out[V];
};

template <int V, bool Glide, bool Masked>
AVX2_CODE inline __attribute__((always_inline)) void step(Group<V>& s, __m128d x, __m256d tau,
                                                          __m256d frames) {
#pragma GCC unroll 64
    for (int j = V - 1; j >= 0; --j) {
        const __m256d in = j == 0
                               ? _mm256_permute2f128_pd(_mm256_castpd128_pd256(x), s.out[0], 0x20)
                               : _mm256_permute2f128_pd(s.out[j - 1], s.out[j], 0x21);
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
        const __m256d s1 = _mm256_add_pd(_mm256_mul_pd(a1, _mm256_sub_pd(in, out)), s.s2[j]);
        const __m256d s2 = _mm256_sub_pd(in, _mm256_mul_pd(a2, out));
        if constexpr (Masked) {
            // Sample of each lane: tau - 2j below, tau - 2j - 1 above.
            const __m256d lag = _mm256_set_pd(2 * j + 1, 2 * j + 1, 2 * j, 2 * j);
            const __m256d t = _mm256_sub_pd(tau, lag);
            const __m256d live = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GE_OQ),
                                               _mm256_cmp_pd(t, frames, _CMP_LT_OQ));
            s.s1[j] = _mm256_blendv_pd(s.s1[j], s1, live);
            s.s2[j] = _mm256_blendv_pd(s.s2[j], s2, live);
            if constexpr (Glide) s.c[j] = _mm256_blendv_pd(s.c[j], c, live);
        } else {
            s.s1[j] = s1;
            s.s2[j] = s2;
            if constexpr (Glide) s.c[j] = c;
        }
        s.out[j] = out;
    }
}

// The group's output: its last section's lane pair.
template <int V, bool Odd>
AVX2_CODE inline __attribute__((always_inline)) __m128d lastOut(const Group<V>& s) {
    return Odd ? _mm256_castpd256_pd128(s.out[V - 1]) : _mm256_extractf128_pd(s.out[V - 1], 1);
}

// A step while the pipeline fills or drains.
template <int V, bool Odd, bool Glide>
AVX2_CODE inline __attribute__((always_inline)) void edge(Group<V>& s, double* io, uint32_t tau,
                                                          uint32_t frames, __m256d total) {
    constexpr uint32_t kFull = 2 * V - (Odd ? 1 : 0) - 1;
    const __m128d x = tau < frames ? _mm_loadu_pd(io + 2 * tau) : _mm_setzero_pd();
    step<V, Glide, true>(s, x, _mm256_set1_pd(double(tau)), total);
    if (tau >= kFull) _mm_storeu_pd(io + 2 * (tau - kFull), lastOut<V, Odd>(s));
}

// V registers for 2V sections, or 2V - 1 when Odd (the last upper half idles).
template <int V, bool Odd, bool Glide>
AVX2_CODE void runGroup(AllpassDesign& d, int base, double* io, uint32_t frames) {
    constexpr int kSections = 2 * V - (Odd ? 1 : 0);
    Group<V> s;
    for (int j = 0; j < V; ++j) {
        const int k = base + 2 * j;
        const bool pair = !(Odd && j == V - 1);
        const AllpassDesign::Coefficients none;
        const AllpassDesign::Memory empty;
        const auto& c0 = d.current[k];
        const auto& c1 = pair ? d.current[k + 1] : none;
        const auto& n0 = d.increment[k];
        const auto& n1 = pair ? d.increment[k + 1] : none;
        const auto& l0 = d.stateLeft[k];
        const auto& r0 = d.stateRight[k];
        const auto& l1 = pair ? d.stateLeft[k + 1] : empty;
        const auto& r1 = pair ? d.stateRight[k + 1] : empty;
        s.a1[j] = _mm256_set_pd(c1.a1, c1.a1, c0.a1, c0.a1);
        s.a2[j] = _mm256_set_pd(c1.a2, c1.a2, c0.a2, c0.a2);
        s.c[j] = _mm256_set_pd(c1.a2, c1.a1, c0.a2, c0.a1);
        s.inc[j] = _mm256_set_pd(n1.a2, n1.a1, n0.a2, n0.a1);
        s.s1[j] = _mm256_set_pd(r1.s1, l1.s1, r0.s1, l0.s1);
        s.s2[j] = _mm256_set_pd(r1.s2, l1.s2, r0.s2, l0.s2);
        s.out[j] = _mm256_setzero_pd();
    }
    const __m256d total = _mm256_set1_pd(double(frames));
    // Steps [kFull, frames) have every section at work.
    constexpr uint32_t kFull = kSections - 1;
    const uint32_t end = frames + kFull;
    uint32_t tau = 0;
    for (; tau < kFull; ++tau) edge<V, Odd, Glide>(s, io, tau, frames, total);
    for (; tau < frames; ++tau) {
        step<V, Glide, false>(s, _mm_loadu_pd(io + 2 * tau), total, total);
        _mm_storeu_pd(io + 2 * (tau - kFull), lastOut<V, Odd>(s));
    }
    for (; tau < end; ++tau) edge<V, Odd, Glide>(s, io, tau, frames, total);

    alignas(32) double lanes[4];
    for (int j = 0; j < V; ++j) {
        const int k = base + 2 * j;
        const int count = Odd && j == V - 1 ? 1 : 2;
        if constexpr (Glide) {
            _mm256_store_pd(lanes, s.c[j]);
            for (int h = 0; h < count; ++h) d.current[k + h] = {lanes[2 * h], lanes[2 * h + 1]};
        }
        _mm256_store_pd(lanes, s.s1[j]);
        for (int h = 0; h < count; ++h) {
            d.stateLeft[k + h].s1 = lanes[2 * h];
            d.stateRight[k + h].s1 = lanes[2 * h + 1];
        }
        _mm256_store_pd(lanes, s.s2[j]);
        for (int h = 0; h < count; ++h) {
            d.stateLeft[k + h].s2 = lanes[2 * h];
            d.stateRight[k + h].s2 = lanes[2 * h + 1];
        }
    }
}

template <bool Odd, bool Glide, int... V>
AVX2_CODE void runSized(int registers, AllpassDesign& d, int base, double* io, uint32_t frames,
                        std::integer_sequence<int, V...>) {
    ((registers == V + 1 ? runGroup<V + 1, Odd, Glide>(d, base, io, frames) : void()), ...);
}

}  // namespace

AVX2_CODE void runChainAvx2(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    if (n <= 0 || frames == 0) return;
    constexpr auto sizes = std::make_integer_sequence<int, kMaxRegisters>();
    // Registers in use, spread evenly over as few groups as fit; an odd section
    // count leaves the last register's upper half idle.
    const int registers = (n + 1) / 2;
    const int most = glide ? kMaxGlideRegisters : kMaxRegisters;
    const int groups = (registers + most - 1) / most;
    int base = 0;
    for (int i = 0; i < groups; ++i) {
        const int size = registers / groups + (i < registers % groups ? 1 : 0);
        const bool odd = i == groups - 1 && (n % 2) != 0;
        if (odd)
            glide ? runSized<true, true>(size, d, base, io, frames, sizes)
                  : runSized<true, false>(size, d, base, io, frames, sizes);
        else
            glide ? runSized<false, true>(size, d, base, io, frames, sizes)
                  : runSized<false, false>(size, d, base, io, frames, sizes);
        base += 2 * size;
    }
}

}  // namespace vrm

#endif  // __x86_64__
