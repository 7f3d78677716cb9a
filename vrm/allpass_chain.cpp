/*
 * Runs stereo samples through a chain of second-order all-pass sections and picks the variant of
 * that loop to use. Callers ask bestChainKernel() for a kind and chainKernel() for its function,
 * which may be null for a kind they chose themselves.
 */
#include "vrm/allpass_chain.h"

namespace vrm {

void runChainPortable(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    for (uint32_t t = 0; t < frames; ++t) {
        double left = io[2 * t];
        double right = io[2 * t + 1];
        for (int k = 0; k < n; ++k) {
            AllpassDesign::Coefficients& c = d.current[k];
            // Stepped once per sample, before either channel, so left and right share the same
            // coefficients.
            if (glide) {
                c.a1 += d.increment[k].a1;
                c.a2 += d.increment[k].a2;
            }
            auto section = [&c](double in, AllpassDesign::Memory& m) {
                // The feedback coefficients mirror the feedforward ones, which keeps the gain at 1
                // for every frequency. With a1 = 0 and a2 = 0.5, an impulse of 1 gives 0.5, 0,
                // 0.75. s1 must be updated before s2, as it needs the old s2.
                const double out = c.a2 * in + m.s1;
                m.s1 = c.a1 * (in - out) + m.s2;
                m.s2 = in - c.a2 * out;
                return out;
            };
            left = section(left, d.stateLeft[k]);
            right = section(right, d.stateRight[k]);
        }
        io[2 * t] = left;
        io[2 * t + 1] = right;
    }
}

ChainKernel chainKernel(ChainKernelKind kind) {
    switch (kind) {
        case ChainKernelKind::Portable:
            return runChainPortable;
#if defined(__x86_64__)
        case ChainKernelKind::Sse2:
            // Needs no processor check, since SSE2 is part of x86-64.
            return runChainSse2;
        case ChainKernelKind::Avx2:
            return __builtin_cpu_supports("avx2") ? runChainAvx2 : nullptr;
#else
        default:
            return nullptr;
#endif
    }
    return nullptr;
}

ChainKernelKind bestChainKernel() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2") ? ChainKernelKind::Avx2 : ChainKernelKind::Sse2;
#else
    return ChainKernelKind::Portable;
#endif
}

}  // namespace vrm
