// The chain on AVX2. A group of sections runs as a wavefront: section s of
// the group works on sample tau - s at step tau, so within a step no section
// waits for another and the processor overlaps their feedback loops.
//
// Two layouts of a group in registers:
// - Steady (PairGroup): register j holds sections j and j + V, both channels
//   each: [j left, j right | j + V left, j + V right]. Its input at a step is
//   the previous register's output of the step before, lane for lane; only
//   the first register needs a shuffle (the new sample below, section V - 1's
//   output above).
// - Gliding (LaneGroup): one channel per register, four sections side by side,
//   so that the coefficients, updated every step, serve both channels'
//   registers as they stand. Section r + P * l sits in lane l of register r;
//   register 0 takes register P - 1's lanes moved up by one, with the new
//   sample in lane 0.
//
// Before the wavefront is full and after it drains, a mask keeps the idle
// sections' memory and coefficients unchanged.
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

// Sections per group: enough independent work per step to cover a section's
// feedback loop, few enough to keep what each section's loop needs in
// registers.
constexpr int kMaxSteady = 14;
constexpr int kMaxGliding = 16;

constexpr double kSilence[2] = {0.0, 0.0};

// One section's step: the scalar code's operations, lane for lane.
struct Section {
    __m256d out, s1, s2;
};

AVX2_INLINE Section section(__m256d in, __m256d a1, __m256d a2, __m256d s1, __m256d s2) {
    const __m256d out = _mm256_add_pd(_mm256_mul_pd(a2, in), s1);
    return {out, _mm256_add_pd(_mm256_mul_pd(a1, _mm256_sub_pd(in, out)), s2),
            _mm256_sub_pd(in, _mm256_mul_pd(a2, out))};
}

// Which sections a step runs: all of them, or while the wavefront fills,
// drains or both (a stretch shorter than the group), those whose lane's
// sample lies in [0, frames): section lag <= tau and lag > tau - frames
// (`behind`).
enum Live { kAll, kFilling, kDraining, kBoth };

template <Live Mask>
AVX2_INLINE __m256d liveLanes(__m256d lag, __m256d tau, __m256d behind) {
    const __m256d started = _mm256_cmp_pd(lag, tau, _CMP_LE_OQ);
    const __m256d running = _mm256_cmp_pd(lag, behind, _CMP_GT_OQ);
    return Mask == kFilling    ? started
           : Mask == kDraining ? running
                               : _mm256_and_pd(started, running);
}

// L sections in V = ceil(L / 2) registers, coefficients fixed; with L odd the
// last register's upper half idles.
template <int L>
struct PairGroup {
    static constexpr int kSections = L;
    static constexpr int V = (L + 1) / 2;

    __m256d a1[V], a2[V], s1[V], out[V];
    // The second memory lies off a section's critical loop, so it stays in
    // memory (the compiler would otherwise spill what the loop needs most).
    struct Memory {
        __m256d s2[V];
    };

    AVX2_INLINE PairGroup(const AllpassDesign& d, int base, Memory& m) {
#pragma GCC unroll 64
        for (int j = 0; j < V; ++j) {
            const int lo = base + j;
            const bool pair = j + V < L;
            const int hi = pair ? base + j + V : lo;
            const AllpassDesign::Coefficients& c0 = d.current[lo];
            const AllpassDesign::Coefficients& c1 = d.current[hi];
            const AllpassDesign::Memory &l0 = d.stateLeft[lo], &r0 = d.stateRight[lo];
            const AllpassDesign::Memory &l1 = d.stateLeft[hi], &r1 = d.stateRight[hi];
            a1[j] = _mm256_set_pd(c1.a1, c1.a1, c0.a1, c0.a1);
            a2[j] = _mm256_set_pd(c1.a2, c1.a2, c0.a2, c0.a2);
            s1[j] = _mm256_set_pd(r1.s1, l1.s1, r0.s1, l0.s1);
            m.s2[j] = _mm256_set_pd(r1.s2, l1.s2, r0.s2, l0.s2);
            out[j] = _mm256_setzero_pd();
        }
    }

    template <Live Mask>
    AVX2_INLINE void step(Memory& m, const double* x, __m256d tau, __m256d behind) {
        const __m256d first =
            _mm256_permute2f128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(x)), out[V - 1], 0x20);
#pragma GCC unroll 64
        for (int j = V - 1; j >= 0; --j) {
            const Section n = section(j == 0 ? first : out[j - 1], a1[j], a2[j], s1[j], m.s2[j]);
            if constexpr (Mask != kAll) {
                // Sample of each lane: tau - j below, tau - j - V above.
                const __m256d live =
                    liveLanes<Mask>(_mm256_set_pd(j + V, j + V, j, j), tau, behind);
                s1[j] = _mm256_blendv_pd(s1[j], n.s1, live);
                m.s2[j] = _mm256_blendv_pd(m.s2[j], n.s2, live);
            } else {
                s1[j] = n.s1;
                m.s2[j] = n.s2;
            }
            out[j] = n.out;
        }
        asm("" : "+m"(m));
    }

    // Both channels of the group's last section.
    AVX2_INLINE __m128d output() const {
        constexpr int j = (L - 1) % V;
        if constexpr (L - 1 < V)
            return _mm256_castpd256_pd128(out[j]);
        else
            return _mm256_extractf128_pd(out[j], 1);
    }

    AVX2_INLINE void store(const Memory& m, AllpassDesign& d, int base) const {
        alignas(32) double m1[4], m2[4];
#pragma GCC unroll 64
        for (int j = 0; j < V; ++j) {
            _mm256_store_pd(m1, s1[j]);
            _mm256_store_pd(m2, m.s2[j]);
            for (int h = 0; h < 2 && j + h * V < L; ++h) {
                d.stateLeft[base + j + h * V] = {m1[2 * h], m2[2 * h]};
                d.stateRight[base + j + h * V] = {m1[2 * h + 1], m2[2 * h + 1]};
            }
        }
    }
};

// L sections in P = ceil(L / 4) registers per channel, gliding: every section
// adds its increment to its coefficients before each sample. Lanes past the
// last section idle with zero coefficients.
template <int L>
struct LaneGroup {
    static constexpr int kSections = L;
    static constexpr int P = (L + 3) / 4;

    __m256d s1[2][P], out[2][P];
    // The coefficients stay in memory too: their adds are off the critical
    // loop, and the registers go to the channels' memory and output.
    struct Memory {
        __m256d a1[P], a2[P], inc1[P], inc2[P], s2[2][P];
    };

    AVX2_INLINE LaneGroup(const AllpassDesign& d, int base, Memory& m) {
        alignas(32) double lane[8][4];
#pragma GCC unroll 64
        for (int r = 0; r < P; ++r) {
            for (int l = 0; l < 4; ++l) {
                const int k = r + P * l;
                const bool used = k < L;
                const AllpassDesign::Coefficients none;
                const AllpassDesign::Memory empty;
                const auto& c = used ? d.current[base + k] : none;
                const auto& n = used ? d.increment[base + k] : none;
                const auto& left = used ? d.stateLeft[base + k] : empty;
                const auto& right = used ? d.stateRight[base + k] : empty;
                const double values[8] = {c.a1,    c.a2,     n.a1,    n.a2,
                                          left.s1, right.s1, left.s2, right.s2};
                for (int v = 0; v < 8; ++v) lane[v][l] = values[v];
            }
            m.a1[r] = _mm256_load_pd(lane[0]);
            m.a2[r] = _mm256_load_pd(lane[1]);
            m.inc1[r] = _mm256_load_pd(lane[2]);
            m.inc2[r] = _mm256_load_pd(lane[3]);
            for (int c = 0; c < 2; ++c) {
                s1[c][r] = _mm256_load_pd(lane[4 + c]);
                m.s2[c][r] = _mm256_load_pd(lane[6 + c]);
                out[c][r] = _mm256_setzero_pd();
            }
        }
    }

    template <Live Mask>
    AVX2_INLINE void step(Memory& m, const double* x, __m256d tau, __m256d behind) {
        __m256d first[2];
        for (int c = 0; c < 2; ++c)
            first[c] = _mm256_blend_pd(_mm256_permute4x64_pd(out[c][P - 1], 0x90),
                                       _mm256_broadcast_sd(x + c), 0x1);
#pragma GCC unroll 64
        for (int r = P - 1; r >= 0; --r) {
            const __m256d a1 = _mm256_add_pd(m.a1[r], m.inc1[r]);
            const __m256d a2 = _mm256_add_pd(m.a2[r], m.inc2[r]);
            __m256d live = {};
            if constexpr (Mask != kAll)
                live = liveLanes<Mask>(_mm256_set_pd(r + 3 * P, r + 2 * P, r + P, r), tau, behind);
#pragma GCC unroll 2
            for (int c = 0; c < 2; ++c) {
                const Section n =
                    section(r == 0 ? first[c] : out[c][r - 1], a1, a2, s1[c][r], m.s2[c][r]);
                if constexpr (Mask != kAll) {
                    s1[c][r] = _mm256_blendv_pd(s1[c][r], n.s1, live);
                    m.s2[c][r] = _mm256_blendv_pd(m.s2[c][r], n.s2, live);
                } else {
                    s1[c][r] = n.s1;
                    m.s2[c][r] = n.s2;
                }
                out[c][r] = n.out;
            }
            if constexpr (Mask != kAll) {
                m.a1[r] = _mm256_blendv_pd(m.a1[r], a1, live);
                m.a2[r] = _mm256_blendv_pd(m.a2[r], a2, live);
            } else {
                m.a1[r] = a1;
                m.a2[r] = a2;
            }
        }
        asm("" : "+m"(m));
    }

    AVX2_INLINE __m128d output() const {
        constexpr int r = (L - 1) % P, l = (L - 1) / P;
        __m128d left, right;
        if constexpr (l < 2) {
            left = _mm256_castpd256_pd128(out[0][r]);
            right = _mm256_castpd256_pd128(out[1][r]);
        } else {
            left = _mm256_extractf128_pd(out[0][r], 1);
            right = _mm256_extractf128_pd(out[1][r], 1);
        }
        return l % 2 == 0 ? _mm_unpacklo_pd(left, right) : _mm_unpackhi_pd(left, right);
    }

    AVX2_INLINE void store(const Memory& m, AllpassDesign& d, int base) const {
        alignas(32) double lane[6][4];
#pragma GCC unroll 64
        for (int r = 0; r < P; ++r) {
            _mm256_store_pd(lane[0], m.a1[r]);
            _mm256_store_pd(lane[1], m.a2[r]);
            for (int c = 0; c < 2; ++c) {
                _mm256_store_pd(lane[2 + c], s1[c][r]);
                _mm256_store_pd(lane[4 + c], m.s2[c][r]);
            }
            for (int l = 0; l < 4 && r + P * l < L; ++l) {
                const int k = base + r + P * l;
                d.current[k] = {lane[0][l], lane[1][l]};
                d.stateLeft[k] = {lane[2][l], lane[4][l]};
                d.stateRight[k] = {lane[3][l], lane[5][l]};
            }
        }
    }
};

// A step while the wavefront fills or drains.
template <Live Mask, class G>
AVX2_INLINE void edge(G& g, typename G::Memory& m, double* io, uint32_t tau, uint32_t frames) {
    constexpr uint32_t kFull = G::kSections - 1;
    g.template step<Mask>(m, tau < frames ? io + 2 * tau : kSilence, _mm256_set1_pd(double(tau)),
                          _mm256_set1_pd(double(tau) - double(frames)));
    if (tau >= kFull) _mm_storeu_pd(io + 2 * (tau - kFull), g.output());
}

template <class G>
AVX2_CODE void runGroup(AllpassDesign& d, int base, double* io, uint32_t frames) {
    typename G::Memory m;
    G g(d, base, m);
    // Steps [L - 1, frames) have every section at work.
    constexpr uint32_t kFull = G::kSections - 1;
    const uint32_t end = frames + kFull;
    uint32_t tau = 0;
    if (frames < kFull) {
        for (; tau < end; ++tau) edge<kBoth>(g, m, io, tau, frames);
    } else {
        for (; tau < kFull; ++tau) edge<kFilling>(g, m, io, tau, frames);
        const __m256d unused = _mm256_setzero_pd();
        for (; tau < frames; ++tau) {
            g.template step<kAll>(m, io + 2 * tau, unused, unused);
            _mm_storeu_pd(io + 2 * (tau - kFull), g.output());
        }
        for (; tau < end; ++tau) edge<kDraining>(g, m, io, tau, frames);
    }
    g.store(m, d, base);
}

template <template <int> class G, int... L>
AVX2_CODE void runSized(int sections, AllpassDesign& d, int base, double* io, uint32_t frames,
                        std::integer_sequence<int, L...>) {
    ((sections == L + 1 ? runGroup<G<L + 1>>(d, base, io, frames) : void()), ...);
}

}  // namespace

AVX2_CODE void runChainAvx2(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    if (n <= 0 || frames == 0) return;
    // Sections spread evenly over as few groups as fit, in whole registers
    // (two sections each steady, four gliding) but perhaps the last one.
    const int unit = glide ? 4 : 2;
    const int units = (n + unit - 1) / unit;
    const int most = (glide ? kMaxGliding : kMaxSteady) / unit;
    const int groups = (units + most - 1) / most;
    int base = 0;
    for (int i = 0; i < groups; ++i) {
        const int size = std::min(unit * (units / groups + (i < units % groups ? 1 : 0)), n - base);
        if (glide)
            runSized<LaneGroup>(size, d, base, io, frames,
                                std::make_integer_sequence<int, kMaxGliding>());
        else
            runSized<PairGroup>(size, d, base, io, frames,
                                std::make_integer_sequence<int, kMaxSteady>());
        base += size;
    }
}

}  // namespace vrm

#endif  // __x86_64__
