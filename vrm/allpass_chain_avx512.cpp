// The chain on AVX-512, laid out as on AVX2 (see allpass_chain_avx2.cpp) with
// twice the lanes: a group of sections runs as a wavefront, section s of the
// group working on sample tau - s at step tau.
//
// - Steady (QuadGroup): register j holds sections j, j + V, j + 2V and j + 3V,
//   both channels each, one section per 128-bit lane. Its input at a step is
//   the previous register's output of the step before, lane for lane; the
//   first register takes the last one's lanes moved up by one 128-bit lane,
//   with the new sample in the lowest.
// - Gliding (LaneGroup): one channel per register, eight sections side by
//   side sharing the coefficients. Section r + P * l sits in lane l of
//   register r; register 0 takes register P - 1's lanes moved up by one, with
//   the new sample in lane 0.
//
// Idle lanes (past the group's last section) run with zero coefficients and
// are never stored. Before the wavefront is full and after it drains, a lane
// mask keeps the idle sections' memory and coefficients unchanged. Steady
// groups of one size need no drain and fill between them: one group hands
// its registers over to the next (QuadGroup::handOver).
// Built for AVX-512 (F, VL, DQ) only in the functions marked so; the caller
// checks the processor and the operating system first.
#include "vrm/allpass_chain.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start some results from a deliberately
// undefined vector, which its flow analysis reports once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <utility>

#define AVX512_CODE __attribute__((target("avx512f,avx512vl,avx512dq")))
#define AVX512_INLINE AVX512_CODE inline __attribute__((always_inline))

namespace vrm {
namespace {

// Sections per group: with 32 registers, enough sections in flight to cover
// a section's feedback loop at twice AVX2's width.
constexpr int kMaxSteady = 32;
constexpr int kMaxGliding = 48;

constexpr double kSilence[2] = {0.0, 0.0};

// One section's step: the scalar code's operations, lane for lane.
struct Section {
    __m512d out, s1, s2;
};

// The processor adds on two units and multiplies on two others; a fused
// multiply-add by one rounds once, as the plain add does, so it moves an add
// to the multipliers without changing a bit.
AVX512_INLINE __m512d addOnMultiplier(__m512d a, __m512d b) {
    return _mm512_fmadd_pd(a, _mm512_set1_pd(1.0), b);
}
AVX512_INLINE __m512d subtractOnMultiplier(__m512d a, __m512d b) {
    return _mm512_fnmadd_pd(b, _mm512_set1_pd(1.0), a);
}

// With `balance`, the second memory's subtraction (off the section's critical
// loop) runs on the multipliers.
AVX512_INLINE Section section(__m512d in, __m512d a1, __m512d a2, __m512d s1, __m512d s2,
                              bool balance = false) {
    const __m512d out = _mm512_add_pd(_mm512_mul_pd(a2, in), s1);
    const __m512d product = _mm512_mul_pd(a2, out);
    return {out, _mm512_add_pd(_mm512_mul_pd(a1, _mm512_sub_pd(in, out)), s2),
            balance ? subtractOnMultiplier(in, product) : _mm512_sub_pd(in, product)};
}

// Which sections a step runs: all of them, or while the wavefront fills,
// drains or both (a stretch shorter than the group), those whose lane's
// sample lies in [0, frames): section lag <= tau and lag > tau - frames
// (`behind`). A register's sections lie at lags first + u * Stride, unit u
// taking Width lanes; the mask is worked out in integers, which leaves the
// vector units to the sections.
enum Live { kAll, kFilling, kDraining, kBoth };

// The units of a register whose lag is at most `t` past its first.
template <int Stride, int Width>
AVX512_INLINE unsigned unitsUpTo(int t) {
    return t < 0 ? 0u : unsigned(std::min(8 / Width, t / Stride + 1));
}

template <Live Mask, int Stride, int Width>
AVX512_INLINE __mmask8 liveLanes(int first, int tau, int behind) {
    const unsigned started = (1u << (Width * unitsUpTo<Stride, Width>(tau - first))) - 1;
    const unsigned running = 0xffu << (Width * unitsUpTo<Stride, Width>(behind - first));
    return __mmask8(Mask == kFilling ? started : Mask == kDraining ? running : started & running);
}

// L sections in V = ceil(L / 4) registers, coefficients fixed.
template <int L>
struct QuadGroup {
    static constexpr int kSections = L;
    static constexpr int V = (L + 3) / 4;

    __m512d a1[V], a2[V], s1[V], out[V];
    // The second memory lies off a section's critical loop, so it stays in
    // memory.
    struct Memory {
        __m512d s2[V];
    };

    AVX512_INLINE QuadGroup(const AllpassDesign& d, int base, Memory& m) {
        alignas(64) double lane[4][8];
#pragma GCC unroll 64
        for (int j = 0; j < V; ++j) {
            for (int h = 0; h < 4; ++h) {
                const int k = j + h * V;
                const bool used = k < L;
                const AllpassDesign::Coefficients none;
                const AllpassDesign::Memory empty;
                const auto& c = used ? d.current[base + k] : none;
                const auto& left = used ? d.stateLeft[base + k] : empty;
                const auto& right = used ? d.stateRight[base + k] : empty;
                const double values[4][2] = {
                    {c.a1, c.a1}, {c.a2, c.a2}, {left.s1, right.s1}, {left.s2, right.s2}};
                for (int v = 0; v < 4; ++v)
                    for (int ch = 0; ch < 2; ++ch) lane[v][2 * h + ch] = values[v][ch];
            }
            a1[j] = _mm512_load_pd(lane[0]);
            a2[j] = _mm512_load_pd(lane[1]);
            s1[j] = _mm512_load_pd(lane[2]);
            m.s2[j] = _mm512_load_pd(lane[3]);
            out[j] = _mm512_setzero_pd();
        }
    }

    template <Live Mask>
    AVX512_INLINE void step(Memory& m, const double* x, int tau, int behind) {
        const __m512d first = _mm512_mask_loadu_pd(
            _mm512_shuffle_f64x2(out[V - 1], out[V - 1], _MM_SHUFFLE(2, 1, 0, 0)), 0x3, x);
#pragma GCC unroll 64
        for (int j = V - 1; j >= 0; --j) {
            // Every other register: seven adds and seven multiplies a pair.
            const Section n =
                section(j == 0 ? first : out[j - 1], a1[j], a2[j], s1[j], m.s2[j], j % 2 == 1);
            if constexpr (Mask != kAll) {
                // Sample of each lane: tau - j - h * V in 128-bit lane h.
                const __mmask8 live = liveLanes<Mask, V, 2>(j, tau, behind);
                s1[j] = _mm512_mask_mov_pd(s1[j], live, n.s1);
                m.s2[j] = _mm512_mask_mov_pd(m.s2[j], live, n.s2);
            } else {
                s1[j] = n.s1;
                m.s2[j] = n.s2;
            }
            out[j] = n.out;
        }
        asm("" : "+m"(m));
    }

    // Both channels of the group's last section.
    AVX512_INLINE __m128d output() const {
        constexpr int j = (L - 1) % V, h = (L - 1) / V;
        if constexpr (h == 0)
            return _mm512_castpd512_pd128(out[j]);
        else
            return _mm512_extractf64x2_pd(out[j], h);
    }

    // Hands the registers over from the group of sections at `from`, whose
    // wavefront drains, to the same-sized group at `to`, whose wavefront
    // fills. At step i the old group's section i has finished and the new
    // one's starts, so the two share every step: section i's lanes change
    // hands, then the step runs with the new group's input and gives the old
    // group's output. Needs frames >= 2L (the new group reads samples the
    // old one has finished).
    AVX512_INLINE void handOver(Memory& m, AllpassDesign& d, int from, int to, double* io,
                                uint32_t frames) {
        for (int h = 0; h < 4; ++h) {
#pragma GCC unroll 64
            for (int j = 0; j < V; ++j) {
                const int i = h * V + j;
                if (i >= L) continue;
                alignas(64) double m1[8], m2[8];
                _mm512_store_pd(m1, s1[j]);
                _mm512_store_pd(m2, m.s2[j]);
                d.stateLeft[from + i] = {m1[2 * h], m2[2 * h]};
                d.stateRight[from + i] = {m1[2 * h + 1], m2[2 * h + 1]};
                const __mmask8 lanes = __mmask8(3u << (2 * h));
                const AllpassDesign::Coefficients& c = d.current[to + i];
                const AllpassDesign::Memory &left = d.stateLeft[to + i],
                                            &right = d.stateRight[to + i];
                a1[j] = _mm512_mask_mov_pd(a1[j], lanes, _mm512_set1_pd(c.a1));
                a2[j] = _mm512_mask_mov_pd(a2[j], lanes, _mm512_set1_pd(c.a2));
                s1[j] = _mm512_mask_broadcast_f64x2(s1[j], lanes, _mm_set_pd(right.s1, left.s1));
                m.s2[j] =
                    _mm512_mask_broadcast_f64x2(m.s2[j], lanes, _mm_set_pd(right.s2, left.s2));
                if (i < L - 1) {
                    step<kAll>(m, io + 2 * i, 0, 0);
                    _mm_storeu_pd(io + 2 * (frames + i - (L - 1)), output());
                }
            }
        }
    }

    AVX512_INLINE void store(const Memory& m, AllpassDesign& d, int base) const {
        alignas(64) double m1[8], m2[8];
#pragma GCC unroll 64
        for (int j = 0; j < V; ++j) {
            _mm512_store_pd(m1, s1[j]);
            _mm512_store_pd(m2, m.s2[j]);
            for (int h = 0; h < 4 && j + h * V < L; ++h) {
                d.stateLeft[base + j + h * V] = {m1[2 * h], m2[2 * h]};
                d.stateRight[base + j + h * V] = {m1[2 * h + 1], m2[2 * h + 1]};
            }
        }
    }
};

// L sections in P = ceil(L / 8) registers per channel, gliding: every section
// adds its increment to its coefficients before each sample.
template <int L>
struct LaneGroup {
    static constexpr int kSections = L;
    static constexpr int P = (L + 7) / 8;

    __m512d a1[P], a2[P], s1[2][P], out[2][P];
    // What is only read, or written off the critical loop, stays in memory.
    struct Memory {
        __m512d inc1[P], inc2[P], s2[2][P];
    };

    AVX512_INLINE LaneGroup(const AllpassDesign& d, int base, Memory& m) {
        alignas(64) double lane[8][8];
#pragma GCC unroll 64
        for (int r = 0; r < P; ++r) {
            for (int l = 0; l < 8; ++l) {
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
            a1[r] = _mm512_load_pd(lane[0]);
            a2[r] = _mm512_load_pd(lane[1]);
            m.inc1[r] = _mm512_load_pd(lane[2]);
            m.inc2[r] = _mm512_load_pd(lane[3]);
            for (int c = 0; c < 2; ++c) {
                s1[c][r] = _mm512_load_pd(lane[4 + c]);
                m.s2[c][r] = _mm512_load_pd(lane[6 + c]);
                out[c][r] = _mm512_setzero_pd();
            }
        }
    }

    template <Live Mask>
    AVX512_INLINE void step(Memory& m, const double* x, int tau, int behind) {
        __m512d first[2];
        for (int c = 0; c < 2; ++c)
            first[c] = _mm512_castsi512_pd(_mm512_alignr_epi64(
                _mm512_castpd_si512(out[c][P - 1]), _mm512_castpd_si512(_mm512_set1_pd(x[c])), 7));
#pragma GCC unroll 64
        for (int r = P - 1; r >= 0; --r) {
            // Both channels' sections: eight adds, six multiplies.
            const __m512d c1 = addOnMultiplier(a1[r], m.inc1[r]);
            const __m512d c2 = addOnMultiplier(a2[r], m.inc2[r]);
            __mmask8 live = 0xff;
            if constexpr (Mask != kAll) live = liveLanes<Mask, P, 1>(r, tau, behind);
#pragma GCC unroll 2
            for (int c = 0; c < 2; ++c) {
                const Section n =
                    section(r == 0 ? first[c] : out[c][r - 1], c1, c2, s1[c][r], m.s2[c][r]);
                if constexpr (Mask != kAll) {
                    s1[c][r] = _mm512_mask_mov_pd(s1[c][r], live, n.s1);
                    m.s2[c][r] = _mm512_mask_mov_pd(m.s2[c][r], live, n.s2);
                } else {
                    s1[c][r] = n.s1;
                    m.s2[c][r] = n.s2;
                }
                out[c][r] = n.out;
            }
            if constexpr (Mask != kAll) {
                a1[r] = _mm512_mask_mov_pd(a1[r], live, c1);
                a2[r] = _mm512_mask_mov_pd(a2[r], live, c2);
            } else {
                a1[r] = c1;
                a2[r] = c2;
            }
        }
        asm("" : "+m"(m));
    }

    AVX512_INLINE __m128d output() const {
        constexpr int r = (L - 1) % P, l = (L - 1) / P;
        const __m512i pick = _mm512_set_epi64(0, 0, 0, 0, 0, 0, l + 8, l);
        return _mm512_castpd512_pd128(_mm512_permutex2var_pd(out[0][r], pick, out[1][r]));
    }

    AVX512_INLINE void store(const Memory& m, AllpassDesign& d, int base) const {
        alignas(64) double lane[6][8];
#pragma GCC unroll 64
        for (int r = 0; r < P; ++r) {
            _mm512_store_pd(lane[0], a1[r]);
            _mm512_store_pd(lane[1], a2[r]);
            for (int c = 0; c < 2; ++c) {
                _mm512_store_pd(lane[2 + c], s1[c][r]);
                _mm512_store_pd(lane[4 + c], m.s2[c][r]);
            }
            for (int l = 0; l < 8 && r + P * l < L; ++l) {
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
AVX512_INLINE void edge(G& g, typename G::Memory& m, double* io, uint32_t tau, uint32_t frames) {
    constexpr uint32_t kFull = G::kSections - 1;
    g.template step<Mask>(m, tau < frames ? io + 2 * tau : kSilence, int(tau),
                          int(tau) - int(frames));
    if (tau >= kFull) _mm_storeu_pd(io + 2 * (tau - kFull), g.output());
}

template <class G>
AVX512_CODE void runGroup(AllpassDesign& d, int base, double* io, uint32_t frames) {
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
        for (; tau < frames; ++tau) {
            g.template step<kAll>(m, io + 2 * tau, 0, 0);
            _mm_storeu_pd(io + 2 * (tau - kFull), g.output());
        }
        for (; tau < end; ++tau) edge<kDraining>(g, m, io, tau, frames);
    }
    g.store(m, d, base);
}

// `groups` groups of G's size one after the other, each handing its
// registers over to the next.
template <class G>
AVX512_CODE void runChained(AllpassDesign& d, int groups, double* io, uint32_t frames) {
    typename G::Memory m;
    G g(d, 0, m);
    constexpr uint32_t kFull = G::kSections - 1;
    uint32_t tau = 0;
    for (; tau < kFull; ++tau) edge<kFilling>(g, m, io, tau, frames);
    for (int k = 0;; ++k) {
        for (; tau < frames; ++tau) {
            g.template step<kAll>(m, io + 2 * tau, 0, 0);
            _mm_storeu_pd(io + 2 * (tau - kFull), g.output());
        }
        if (k + 1 == groups) break;
        g.handOver(m, d, k * G::kSections, (k + 1) * G::kSections, io, frames);
        tau = kFull;
    }
    for (; tau < frames + kFull; ++tau) edge<kDraining>(g, m, io, tau, frames);
    g.store(m, d, (groups - 1) * G::kSections);
}

template <int... L>
AVX512_CODE void runChainedSized(int sections, int groups, AllpassDesign& d, double* io,
                                 uint32_t frames, std::integer_sequence<int, L...>) {
    ((sections == L + 1 ? runChained<QuadGroup<L + 1>>(d, groups, io, frames) : void()), ...);
}

template <template <int> class G, int... L>
AVX512_CODE void runSized(int sections, AllpassDesign& d, int base, double* io, uint32_t frames,
                          std::integer_sequence<int, L...>) {
    ((sections == L + 1 ? runGroup<G<L + 1>>(d, base, io, frames) : void()), ...);
}

}  // namespace

AVX512_CODE void runChainAvx512(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    if (n <= 0 || frames == 0) return;
    // Sections spread evenly over as few groups as fit, in whole registers
    // (four sections each steady, eight gliding) but perhaps the last one.
    const int unit = glide ? 8 : 4;
    const int units = (n + unit - 1) / unit;
    const int most = (glide ? kMaxGliding : kMaxSteady) / unit;
    const int groups = (units + most - 1) / most;
    const int even = n / groups;
    if (!glide && groups > 1 && even * groups == n && even % unit == 0 &&
        frames >= 2 * uint32_t(even)) {
        runChainedSized(even, groups, d, io, frames, std::make_integer_sequence<int, kMaxSteady>());
        return;
    }
    int base = 0;
    for (int i = 0; i < groups; ++i) {
        const int size = std::min(unit * (units / groups + (i < units % groups ? 1 : 0)), n - base);
        if (glide)
            runSized<LaneGroup>(size, d, base, io, frames,
                                std::make_integer_sequence<int, kMaxGliding>());
        else
            runSized<QuadGroup>(size, d, base, io, frames,
                                std::make_integer_sequence<int, kMaxSteady>());
        base += size;
    }
}

}  // namespace vrm

#endif  // __x86_64__
