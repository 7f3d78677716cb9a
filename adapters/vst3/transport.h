// The VST3 process context as a CLAP transport record.
#pragma once

#include <clap/events.h>
#include <travesty/audio_processor.h>

namespace kit::vst3 {

// Fills `out` from `context`; the sample rate turns sample positions into
// seconds.
void transportFrom(const v3_process_context& context, double sampleRate, clap_event_transport* out);

// The context fields the adapter asks the host for.
uint32_t transportNeeds();

}  // namespace kit::vst3
