// The spectrum trace on a ring the test writes: levels of known signals, the
// first tick's history fill, and the bands' fall.
#include "kit/ui/stage/spectrum_trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace uitest {
namespace {

using kit::ui::SpectrumTrace;

struct Scope {
    std::vector<std::atomic<float>> ring = std::vector<std::atomic<float>>(65536);
    std::atomic<uint64_t> written = 0;
    std::atomic<double> rate = 48000.0;

    SpectrumTrace trace() {
        return SpectrumTrace({ring, &written, &rate}, [] { return nvgRGBA(155, 148, 139, 255); });
    }
    // `count` more samples of a sine of amplitude `a`.
    void sine(double hz, uint64_t count, double a = 1.0) {
        for (uint64_t i = 0; i < count; ++i, ++written)
            ring[written % ring.size()] =
                float(a * std::sin(2.0 * std::numbers::pi * hz * double(written) / rate));
    }
};

int bandOf(double hz) {
    return int(std::log(hz / 20.0) / std::log(1000.0) * SpectrumTrace::kBands);
}

TEST(SpectrumTrace, BinCentredFullScaleSineReadsZeroDecibels) {
    for (double rate : {48000.0, 44100.0, 96000.0}) {
        Scope scope;
        scope.rate = rate;
        const int bin = 48;
        const double hz = bin * rate / SpectrumTrace::kSize;
        scope.sine(hz, 65536);
        SpectrumTrace trace = scope.trace();
        trace.tick(1.0 / 60.0);
        EXPECT_NEAR(trace.levels()[bin], 0.0, 0.01) << rate;
        // The Hann window's neighbours are half as high; far bins are near the floor.
        EXPECT_NEAR(trace.levels()[bin + 1], -6.02, 0.05) << rate;
        EXPECT_LT(trace.levels()[bin + 10], -80.0f) << rate;
        EXPECT_NEAR(trace.bands()[bandOf(hz)], 0.0, 0.05) << rate;  // the top of the stage
        EXPECT_TRUE(trace.busy());
    }
}

TEST(SpectrumTrace, HalfAScaleSineReadsMinusSixAndBandsTakeTheLoudestBin) {
    Scope scope;
    const int bin = 200;  // 4687.5 Hz: bands there are wider than a bin
    scope.sine(bin * scope.rate / SpectrumTrace::kSize, 4096, 0.5);
    SpectrumTrace trace = scope.trace();
    trace.tick(0.0);
    EXPECT_NEAR(trace.levels()[bin], -6.02, 0.01);
    EXPECT_NEAR(trace.bands()[bandOf(4687.5)], -6.02, 0.05);
}

TEST(SpectrumTrace, FirstTickFillsTheLastHalfSecondAtSixtyFramesASecond) {
    struct Case {
        double rate;
        uint64_t written;
        uint64_t analyses;  // history frames plus the newest one
    } cases[] = {
        {48000.0, 100000, 30 + 1},
        {96000.0, 100000, 29 + 1},      // 47104 rounded down to 46400 with hop 1600
        {48000.0, 2048 + 4000, 5 + 1},  // only frames the ring has reach back
        {48000.0, 2047, 0},             // too little: nothing analysed
    };
    for (const Case& c : cases) {
        Scope scope;
        scope.rate = c.rate;
        scope.sine(1000.0, c.written);
        SpectrumTrace trace = scope.trace();
        trace.tick(1.0 / 60.0);
        EXPECT_EQ(trace.analyses(), c.analyses) << c.rate << " " << c.written;
        trace.tick(1.0 / 60.0);  // nothing new arrived
        EXPECT_EQ(trace.analyses(), c.analyses) << c.rate << " " << c.written;
    }
}

TEST(SpectrumTrace, WithoutAudioTheDisplayStaysAtTheBottomOrFallsThere) {
    Scope scope;
    SpectrumTrace trace = scope.trace();
    scope.sine(1000.0, 2000);  // fewer than 2048 samples
    trace.tick(0.016);
    for (float b : trace.bands()) ASSERT_EQ(b, SpectrumTrace::kFloor);
    EXPECT_FALSE(trace.busy());

    scope.sine(1000.0, 8192);
    trace.tick(0.016);
    const int band = bandOf(1000.0);
    const float loud = trace.bands()[band];
    EXPECT_GT(loud, -3.0f);
    // Transport stopped: 36 dB per second, down to the floor, then idle.
    trace.tick(0.5);
    EXPECT_NEAR(trace.bands()[band], loud - 18.0f, 1e-3);
    for (int i = 0; i < 4; ++i) trace.tick(0.5);
    EXPECT_FALSE(trace.busy());
    for (float b : trace.bands()) ASSERT_EQ(b, SpectrumTrace::kFloor);
}

TEST(SpectrumTrace, AudioThatMovesNoBandIsNotNews) {
    // 800 samples per tick, as a host at 48 kHz between 60 Hz frames.
    struct Case {
        const char* name;
        double amplitude;  // of a bin-centred sine; 0 is silence
    } cases[] = {{"silence", 0.0}, {"steady tone", 0.5}};
    const double hz = 48 * 48000.0 / SpectrumTrace::kSize;
    for (const Case& c : cases) {
        Scope scope;
        scope.sine(hz, 48000, c.amplitude);
        SpectrumTrace trace = scope.trace();
        for (int i = 0; i < 3; ++i) {
            trace.tick(1.0 / 60.0);
            scope.sine(hz, 800, c.amplitude);
        }
        EXPECT_FALSE(trace.busy()) << c.name;
        trace.tick(1.0 / 60.0);
        scope.sine(hz, 800, c.amplitude);
        EXPECT_FALSE(trace.busy()) << c.name;
        // A change in the input is news before the next tick.
        scope.sine(hz * 2, 2048, c.amplitude > 0 ? 0.0 : 0.5);
        EXPECT_TRUE(trace.busy()) << c.name;
    }
}

}  // namespace
}  // namespace uitest
