// A song position and tempo in plain numbers, turned into the fixed-point
// clap_event_transport record a host passes with each process call.
#pragma once

#include <clap/events.h>

#include <cstdint>

namespace kithost {

struct Transport {
    double tempo = 120.0;  // beats (quarter notes) per minute
    double beats = 0.0;    // song position
    double seconds = 0.0;  // song position
    bool playing = true;
    bool recording = false;
    bool looping = false;
    double loopStartBeats = 0.0;
    double loopEndBeats = 0.0;
    uint16_t numerator = 4;
    uint16_t denominator = 4;

    // Tempo, both timelines and the time signature are always marked present;
    // bar start and number follow from the position and the signature.
    clap_event_transport record(uint32_t time = 0) const;

    // Moves the song position on by `frames` at `sampleRate`, wrapping at the
    // loop end while looping.
    void advance(uint32_t frames, double sampleRate);
};

}  // namespace kithost
