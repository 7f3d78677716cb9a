/*
 * Sets up a Transport and checks the CLAP transport event that record() builds from it: position,
 * bar, time signature, loop and flags. It then checks how advance() moves the position over a
 * number of frames. Fixed-point fields are turned back into doubles and compared to within one
 * step, since rounding can shift them by that much.
 */
#include "host/transport.h"

#include <gtest/gtest.h>

namespace kithost {
namespace {

// One step of CLAP's fixed-point time is 2^-31.
constexpr double kStep = 1.0 / CLAP_BEATTIME_FACTOR;

double beats(clap_beattime t) {
    return static_cast<double>(t) / CLAP_BEATTIME_FACTOR;
}
double seconds(clap_sectime t) {
    return static_cast<double>(t) / CLAP_SECTIME_FACTOR;
}

TEST(Transport, RecordCarriesPositionAndBars) {
    struct Case {
        uint16_t numerator, denominator;
        double beats;
        int32_t bar;
        double barStart;
    };
    // Beats are quarter notes, so a bar lasts numerator * 4 / denominator of them. In 6/8 that is
    // 3: position 7.0 lies in bar 2, which starts at 6.0. Bars count from 0, and 2.999 in 3/4 is
    // still in bar 0.
    const Case cases[] = {
        {4, 4, 0.0, 0, 0.0},   {4, 4, 9.5, 2, 8.0}, {6, 8, 7.0, 2, 6.0},
        {3, 4, 2.999, 0, 0.0}, {7, 8, 3.5, 1, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numerator << "/" << c.denominator << " at " << c.beats);
        Transport t;
        t.numerator = c.numerator;
        t.denominator = c.denominator;
        t.beats = c.beats;
        const clap_event_transport r = t.record(12);
        EXPECT_EQ(r.bar_number, c.bar);
        EXPECT_NEAR(beats(r.bar_start), c.barStart, kStep);
        EXPECT_NEAR(beats(r.song_pos_beats), c.beats, kStep);
        EXPECT_EQ(r.tsig_num, c.numerator);
        EXPECT_EQ(r.tsig_denom, c.denominator);
        EXPECT_EQ(r.header.time, 12u);
        EXPECT_EQ(r.header.type, CLAP_EVENT_TRANSPORT);
        EXPECT_EQ(r.header.size, sizeof(r));
    }
}

TEST(Transport, FlagsFollowTheState) {
    Transport t;
    t.playing = false;
    t.looping = true;
    t.loopStartBeats = 4.0;
    t.loopEndBeats = 8.0;
    t.tempo = 90.0;
    const clap_event_transport r = t.record();
    // The playing flag is absent because the transport is stopped, while the loop flag is set
    // regardless.
    EXPECT_EQ(r.flags, uint32_t{CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                CLAP_TRANSPORT_HAS_SECONDS_TIMELINE |
                                CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_LOOP_ACTIVE});
    EXPECT_EQ(r.tempo, 90.0);
    EXPECT_NEAR(beats(r.loop_end_beats), 8.0, kStep);
    // Loop points are also given in seconds at the current tempo: 4 beats at 90 per minute are
    // about 2.667.
    EXPECT_NEAR(seconds(r.loop_start_seconds), 4.0 * 60.0 / 90.0, kStep);
}

TEST(Transport, AdvancesWithTimeAndWrapsAtTheLoopEnd) {
    Transport t;  // 120 beats per minute: two beats a second
    t.advance(48000, 48000.0);
    EXPECT_DOUBLE_EQ(t.seconds, 1.0);
    EXPECT_DOUBLE_EQ(t.beats, 2.0);

    t.looping = true;
    t.loopStartBeats = 1.0;
    t.loopEndBeats = 3.0;
    t.advance(36000, 48000.0);  // 1.5 beats on: 3.5 wraps to 1.5
    EXPECT_DOUBLE_EQ(t.beats, 1.5);

    // A stopped transport keeps its position, however many frames pass.
    t.playing = false;
    t.advance(48000, 48000.0);
    EXPECT_DOUBLE_EQ(t.beats, 1.5);
}

}  // namespace
}  // namespace kithost
