// How long the chain of a design rings after an impulse, from the design
// alone (no audio is run).
#pragma once

#include "vrm/allpass_design.h"

#include <cstdint>

namespace vrm {

// Samples until the impulse response of `design`'s targets falls, and stays,
// below -80 dB of its peak; 0 without sections. No allocation.
uint32_t chainTailSamples(const AllpassDesign& design);

}  // namespace vrm
