// The VST3 sub-category text ("Fx|Filter") for a CLAP feature list.
#pragma once

#include <string>

namespace kit::vst3 {

// Each known feature adds its VST3 sub-category once, in feature order; the
// kind (Fx, Instrument) always comes first. Channel-layout features (mono,
// stereo, surround) add nothing: the buses tell the host about channels.
// A list with no kind counts as an effect.
std::string subCategories(const char* const* features);

}  // namespace kit::vst3
