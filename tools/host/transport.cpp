/*
 * Keeps a host's song position and writes it out as a CLAP transport event. advance() moves the
 * position by a block of frames, and record() takes a snapshot of it, converting to fixed point
 * and deriving the bar and the loop's times.
 */
#include "host/transport.h"

#include <cmath>

namespace kithost {
namespace {

// Rounds to the nearest step, where a plain cast would cut toward zero.
int64_t fixed(double value, int64_t factor) {
    return static_cast<int64_t>(std::llround(value * static_cast<double>(factor)));
}

}  // namespace

clap_event_transport Transport::record(uint32_t time) const {
    clap_event_transport t{};
    t.header = {sizeof(t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    if (playing) t.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (recording) t.flags |= CLAP_TRANSPORT_IS_RECORDING;
    if (looping) t.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    t.song_pos_beats = fixed(beats, CLAP_BEATTIME_FACTOR);
    t.song_pos_seconds = fixed(seconds, CLAP_SECTIME_FACTOR);
    t.tempo = tempo;
    t.tempo_inc = 0.0;
    t.loop_start_beats = fixed(loopStartBeats, CLAP_BEATTIME_FACTOR);
    t.loop_end_beats = fixed(loopEndBeats, CLAP_BEATTIME_FACTOR);
    // Loop times assume the current tempo throughout: at 120 a beat lasts 0.5 s, so a loop from
    // beat 4 starts at 2 s.
    const double secondsPerBeat = tempo > 0.0 ? 60.0 / tempo : 0.0;
    t.loop_start_seconds = fixed(loopStartBeats * secondsPerBeat, CLAP_SECTIME_FACTOR);
    t.loop_end_seconds = fixed(loopEndBeats * secondsPerBeat, CLAP_SECTIME_FACTOR);
    // Beats are quarter notes: 6/8 gives 6 * 4 / 8 = 3 per bar, so beat 7.5 lies in bar 2, which
    // starts at beat 6. A zero signature gives bar 0.
    const double beatsPerBar = denominator > 0 ? numerator * 4.0 / denominator : 0.0;
    const double bar = beatsPerBar > 0.0 ? std::floor(beats / beatsPerBar) : 0.0;
    t.bar_start = fixed(bar * beatsPerBar, CLAP_BEATTIME_FACTOR);
    t.bar_number = static_cast<int32_t>(bar);
    t.tsig_num = numerator;
    t.tsig_denom = denominator;
    return t;
}

void Transport::advance(uint32_t frames, double sampleRate) {
    if (!playing || sampleRate <= 0.0) return;
    const double dt = frames / sampleRate;
    seconds += dt;
    // At 48000 Hz and tempo 120, 24000 frames are 0.5 s and so 1 beat.
    beats += dt * tempo / 60.0;
    const double loopLength = loopEndBeats - loopStartBeats;
    if (looping && loopLength > 0.0 && beats >= loopEndBeats) {
        // fmod handles a block longer than the loop: with a loop from 4 to 8, beat 13.5 becomes 4
        // + fmod(9.5, 4) = 5.5.
        beats = loopStartBeats + std::fmod(beats - loopStartBeats, loopLength);
    }
}

}  // namespace kithost
