// The code that runs the all-pass chain over a stretch of stereo samples. Each
// variant performs the same operations in the same order for every sample,
// section and channel, so all of them give the same bits; they differ only in
// how much of the work runs side by side.
#pragma once

#include "vrm/allpass_design.h"

#include <cstdint>

namespace vrm {

enum class ChainKernelKind { Portable, Sse2, Avx2, Avx512 };

// Runs sections 0 to design.count - 1 over `frames` stereo samples held as
// interleaved doubles (left, right) in `io`, in place, updating the sections'
// memory. With `glide`, every section adds its increment to its coefficients
// before each sample (they are written back to design.current).
using ChainKernel = void (*)(AllpassDesign& design, double* io, uint32_t frames, bool glide);

// Null when this build or processor cannot run `kind`.
ChainKernel chainKernel(ChainKernelKind kind);
// The fastest kind this processor runs, or the one the environment variable
// DORV_CHAIN_KERNEL names (portable, sse2, avx2, avx512) if it runs that.
ChainKernelKind bestChainKernel();

void runChainPortable(AllpassDesign& design, double* io, uint32_t frames, bool glide);
#if defined(__x86_64__)
void runChainSse2(AllpassDesign& design, double* io, uint32_t frames, bool glide);
void runChainAvx2(AllpassDesign& design, double* io, uint32_t frames, bool glide);
void runChainAvx512(AllpassDesign& design, double* io, uint32_t frames, bool glide);
#endif

}  // namespace vrm
