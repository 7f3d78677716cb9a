/*
 * Runs the all-pass chain one sample at a time in plain C++, and chooses at run time between that
 * and the vector versions. bestChainKernel settles on a kind and chainKernel turns a kind into a
 * function, or null where it cannot run. The filter memory lives in the design passed in, so a
 * stretch may be split over several calls in order.
 */
#include "vrm/allpass_chain.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vrm {

void runChainPortable(AllpassDesign& d, double* io, uint32_t frames, bool glide) {
    const int n = d.count;
    for (uint32_t t = 0; t < frames; ++t) {
        double left = io[2 * t];
        double right = io[2 * t + 1];
        for (int k = 0; k < n; ++k) {
            // A reference, so that the glide carries over to the next sample and the next call.
            // The coefficients move once per sample, before both channels use them.
            AllpassDesign::Coefficients& c = d.current[k];
            if (glide) {
                c.a1 += d.increment[k].a1;
                c.a2 += d.increment[k].a2;
            }
            auto section = [&c](double in, AllpassDesign::Memory& m) {
                // The order matters: s1 needs the old s2, so s2 is replaced last. With a1 = 0, a2
                // = 0.5 and empty memory, an input of 1 gives out 0.5, s1 0 and s2 0.75; two
                // silent samples then give 0 and 0.75.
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

#if defined(__x86_64__)
namespace {

// AVX-512 F, VL and DQ, with the operating system saving the SSE, AVX, opmask
// and both halves of the ZMM registers (XCR0 bits 1, 2, 5, 6 and 7).
bool hasAvx512() {
    unsigned a, b, c, d;
    // The OSXSAVE bit has to be tested first, since xgetbv is an illegal instruction without it.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
    unsigned low, high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    constexpr unsigned kState = 0xe6;
    if ((low & kState) != kState) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    constexpr unsigned kFeatures = bit_AVX512F | bit_AVX512VL | bit_AVX512DQ;
    return (b & kFeatures) == kFeatures;
}

}  // namespace
#endif

ChainKernel chainKernel(ChainKernelKind kind) {
    switch (kind) {
        case ChainKernelKind::Portable:
            return runChainPortable;
#if defined(__x86_64__)
        case ChainKernelKind::Sse2:
            // Needs no check, as SSE2 belongs to every x86-64 processor.
            return runChainSse2;
        case ChainKernelKind::Avx2:
            return __builtin_cpu_supports("avx2") ? runChainAvx2 : nullptr;
        case ChainKernelKind::Avx512:
            return hasAvx512() ? runChainAvx512 : nullptr;
#else
        default:
            return nullptr;
#endif
    }
    return nullptr;
}

ChainKernelKind bestChainKernel() {
    // For measurements and tests: DORV_CHAIN_KERNEL names a kernel to use
    // instead (portable, sse2, avx2, avx512), if this processor runs it.
    if (const char* name = std::getenv("DORV_CHAIN_KERNEL")) {
        constexpr std::pair<const char*, ChainKernelKind> kNames[] = {
            {"portable", ChainKernelKind::Portable},
            {"sse2", ChainKernelKind::Sse2},
            {"avx2", ChainKernelKind::Avx2},
            {"avx512", ChainKernelKind::Avx512}};
        // A misspelt name, or a kernel that cannot run here, falls through to the automatic
        // choice.
        for (const auto& [text, kind] : kNames)
            if (std::strcmp(name, text) == 0 && chainKernel(kind)) return kind;
    }
#if defined(__x86_64__)
    if (hasAvx512()) return ChainKernelKind::Avx512;
    return __builtin_cpu_supports("avx2") ? ChainKernelKind::Avx2 : ChainKernelKind::Sse2;
#else
    return ChainKernelKind::Portable;
#endif
}

}  // namespace vrm
