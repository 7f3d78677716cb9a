// The render loop: file frames through the plug-in in host-sized blocks.
#pragma once

#include "sound_file.h"

#include "host/instance.h"

#include <cstdint>
#include <functional>
#include <string>

namespace render {

// Activates `plugin` at the input's sample rate with blocks of at most `block`
// frames, processes every frame of `in` and writes as many to `out`, which
// has the plug-in's output channel count. A mono input feeds every plug-in
// input channel. Output is shifted by the latency the plug-in reports, so it
// lines up with the input. `progress` hears the frames written so far.
// False, with one line in *error, on any failure.
bool renderFile(kithost::Instance& plugin, SoundReader& in, SoundWriter& out, uint32_t block,
                const std::function<void(int64_t)>& progress, std::string* error);

// The plug-in's main audio port channel counts, or 0 without such a port.
uint32_t mainChannels(const kithost::Instance& plugin, bool isInput);

}  // namespace render
