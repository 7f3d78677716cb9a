/*
 * Translates one VST3 process context into a CLAP transport event. Each group of values is copied
 * only when the host's state bits, or a usable sample rate, vouch for it, and the matching CLAP
 * flags are gathered along the way and stored last. Musical positions and seconds pass through
 * fixed-point helpers.
 */
#include "adapters/vst3/transport.h"

#include <clap/fixedpoint.h>

#include <cmath>

namespace kit::vst3 {
namespace {

// CLAP beat times are fixed-point with 31 fractional bits: 1.5 quarters becomes 1.5 * 2^31 =
// 3221225472. Rounding to nearest also holds for negative positions, such as a pre-roll.
clap_beattime beats(double quarters) {
    return clap_beattime(std::llround(quarters * double(CLAP_BEATTIME_FACTOR)));
}

clap_sectime seconds(double s) {
    return clap_sectime(std::llround(s * double(CLAP_SECTIME_FACTOR)));
}

}  // namespace

// Clearing the record first means that whatever the host leaves out reads as zero, not as a value
// from an earlier block.
void transportFrom(const v3_process_context& c, double sampleRate, clap_event_transport* out) {
    *out = {};
    out->header.size = sizeof *out;
    out->header.time = 0;
    out->header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    out->header.type = CLAP_EVENT_TRANSPORT;
    out->header.flags = 0;

    uint32_t flags = 0;
    if (c.state & V3_PROCESS_CTX_PLAYING) flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (c.state & V3_PROCESS_CTX_RECORDING) flags |= CLAP_TRANSPORT_IS_RECORDING;
    if (c.state & V3_PROCESS_CTX_CYCLE_ACTIVE) flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    if ((c.state & V3_PROCESS_CTX_TEMPO_VALID) && c.bpm > 0.0) {
        flags |= CLAP_TRANSPORT_HAS_TEMPO;
        out->tempo = c.bpm;
    }
    if (c.state & V3_PROCESS_CTX_PROJECT_TIME_VALID) {
        flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        out->song_pos_beats = beats(c.project_time_quarters);
        if (c.state & V3_PROCESS_CTX_CYCLE_VALID) {
            out->loop_start_beats = beats(c.cycle_start_quarters);
            out->loop_end_beats = beats(c.cycle_end_quarters);
        }
    }
    // The sample position has no validity bit to test here; only the rate is checked, which also
    // keeps the division from dividing by zero. 72000 samples at 48000 Hz give 1.5 seconds.
    if (sampleRate > 0.0) {
        flags |= CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
        out->song_pos_seconds = seconds(double(c.project_time_in_samples) / sampleRate);
    }
    if (c.state & V3_PROCESS_CTX_BAR_POSITION_VALID)
        out->bar_start = beats(c.bar_position_quarters);
    if ((c.state & V3_PROCESS_CTX_TIME_SIG_VALID) && c.time_sig_numerator > 0 &&
        c.time_sig_denom > 0) {
        flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        out->tsig_num = uint16_t(c.time_sig_numerator);
        out->tsig_denom = uint16_t(c.time_sig_denom);
        if (c.state & V3_PROCESS_CTX_BAR_POSITION_VALID) {
            // Bar length in quarters: 6/8 gives 4 * 6 / 8 = 3. The checks above keep it positive.
            const double barQuarters = 4.0 * c.time_sig_numerator / c.time_sig_denom;
            // Rounds to the nearest bar, so a start of 8.9999 quarters in 6/8 is still bar 3.
            // Counting starts at 0.
            out->bar_number = int32_t(std::floor(c.bar_position_quarters / barQuarters + 0.5));
        }
    }
    out->flags = flags;
}

// Keep in step with transportFrom(): a context field newly read there needs its request bit here.
uint32_t transportNeeds() {
    return V3_PROCESS_CTX_NEED_PROJECT_TIME | V3_PROCESS_CTX_NEED_BAR_POSITION |
           V3_PROCESS_CTX_NEED_CYCLE | V3_PROCESS_CTX_NEED_TEMPO | V3_PROCESS_CTX_NEED_TIME_SIG |
           V3_PROCESS_CTX_NEED_TRANSPORT_STATE;
}

}  // namespace kit::vst3
