// The dispersion trace on a hit ring the test writes and a delay curve it
// shapes: the full scale, sweeps taken into slots, the catch-up of the first
// tick, and where a sweep runs.
#include "kit/ui/stage/dispersion_trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace uitest {
namespace {

using kit::ui::DispersionTrace;

// A triangle over the curve's points, `peak` ms high at point 64.
double triangle(double hz, double peak) {
    const double q = kit::ui::axisPosition(hz) * 127.0;
    return peak * (1.0 - std::fabs(q - 64.0) / 64.0);
}

struct Hits {
    std::vector<float> high = std::vector<float>(8192, 0.0f);
    std::atomic<uint64_t> written = 0;
    double peak = 20.0;
    bool down = true;

    // `quiet` empty records, then one hit when `hit` is set.
    void add(uint64_t quiet, bool hit = true) {
        for (uint64_t i = 0; i < quiet; ++i) high[written++ % 8192] = 0.0f;
        if (hit) high[written++ % 8192] = 1.0f;
    }
    std::unique_ptr<DispersionTrace> trace() {
        return std::make_unique<DispersionTrace>(
            kit::ui::HitSource{[this](uint32_t slot) { return high[slot]; }, 8192, &written},
            [this](double hz) { return triangle(hz, peak); }, [this] { return down; });
    }
};

int activeSweeps(const DispersionTrace& t) {
    int n = 0;
    for (const auto& s : t.sweeps()) n += s.active;
    return n;
}

TEST(DispersionTrace, FullScaleFollowsTheOneTwoFiveSeriesThenWholeSeconds) {
    const std::pair<double, double> cases[] = {
        {0.0, 1},   {0.9, 1},      {1.0, 1},       {1.01, 2},      {3.2, 5},       {20.0, 20},
        {20.5, 50}, {999.0, 1000}, {1000.0, 1000}, {1000.5, 2000}, {1200.0, 2000}, {2500.0, 3000},
    };
    for (const auto& [peak, scale] : cases)
        EXPECT_EQ(DispersionTrace::fullScale(peak), scale) << peak;
}

TEST(DispersionTrace, FirstTickCatchesUpOnHitsOfTheLastFourSeconds) {
    Hits hits;
    hits.add(5000);  // 5.2 s before: older than the look-back
    hits.add(2000);  // 3 s before: its 0.5 s sweep is long over
    hits.add(2799);  // 0.2 s before
    hits.add(199, false);
    auto trace = hits.trace();
    EXPECT_EQ(trace->consumed(), hits.written - 4000);
    EXPECT_TRUE(trace->busy());
    trace->tick(0.0);
    EXPECT_EQ(trace->consumed(), hits.written);
    ASSERT_EQ(activeSweeps(*trace), 1);
    const auto& s = trace->sweeps()[0];
    // 199 later records at 25 display ms per ms of delay: 40 % of the way.
    EXPECT_NEAR(s.stretch, 25.0, 0.01);
    EXPECT_NEAR(s.elapsed / trace->curve()[trace->peak()], 0.4, 0.01);
    // Its trail starts at the top end of the axis (Direction Down).
    EXPECT_TRUE(s.prevValid);
    EXPECT_EQ(s.prevFreq, 20000.0);
    ASSERT_TRUE(s.freqValid);
    // Where the delay on the falling side equals the elapsed time.
    const double along = s.elapsed / trace->curve()[trace->peak()];
    EXPECT_NEAR(kit::ui::axisPosition(s.freq) * 127.0, 64.0 + (1.0 - along) * 64.0, 0.01);
}

TEST(DispersionTrace, HitsAfterTheFirstTickStartAtZeroAndTakeFreeSlotsThenTheOldest) {
    Hits hits;
    auto trace = hits.trace();
    trace->tick(0.0);
    for (int i = 0; i < 8; ++i) {
        hits.add(3);
        trace->tick(0.01);
        EXPECT_EQ(trace->sweeps()[i].elapsed, 0.0) << i;
        EXPECT_FALSE(trace->sweeps()[i].prevValid) << i;
    }
    ASSERT_EQ(activeSweeps(*trace), 8);
    const double secondOldest = trace->sweeps()[1].elapsed;
    hits.add(3);
    trace->tick(0.01);
    // The ninth took slot 0, which had been shown the longest.
    EXPECT_EQ(trace->sweeps()[0].elapsed, 0.0);
    EXPECT_DOUBLE_EQ(trace->sweeps()[1].elapsed, secondOldest + 0.01 * 1000.0 / 25.0);

    // Many at once: all at elapsed 0, slot 0 ends with the last.
    for (int i = 0; i < 12; ++i) hits.add(2);
    trace->tick(0.01);
    EXPECT_EQ(activeSweeps(*trace), 8);
    for (const auto& s : trace->sweeps()) EXPECT_EQ(s.elapsed, 0.0);
}

TEST(DispersionTrace, SweepsFinishAtThePeakAndTheTraceGoesIdle) {
    Hits hits;
    auto trace = hits.trace();
    trace->tick(0.0);
    hits.add(0);
    trace->tick(0.0);
    ASSERT_EQ(activeSweeps(*trace), 1);
    // A 20 ms peak delay shows for half a second.
    int ticks = 0;
    while (!trace->sweeps()[0].finished && ticks < 100) {
        trace->tick(0.01);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 50, 1);
    EXPECT_NEAR(kit::ui::axisPosition(trace->sweeps()[0].freq) * 127.0, 64.0, 1e-9);
    EXPECT_TRUE(trace->busy());
    trace->tick(0.01);
    EXPECT_EQ(activeSweeps(*trace), 0);
    EXPECT_FALSE(trace->busy());
}

TEST(DispersionTrace, DirectionPicksTheStartEndAndASwitchMovesARunningSweep) {
    Hits hits;
    auto trace = hits.trace();
    trace->tick(0.0);
    hits.add(0);
    trace->tick(0.0);
    trace->tick(0.2);  // 8 ms of the 20
    const auto& s = trace->sweeps()[0];
    ASSERT_TRUE(s.freqValid);
    EXPECT_NEAR(kit::ui::axisPosition(s.freq) * 127.0, 64.0 + 0.6 * 64.0, 0.05);
    hits.down = false;
    trace->tick(0.0);
    ASSERT_TRUE(s.freqValid);
    EXPECT_NEAR(kit::ui::axisPosition(s.freq) * 127.0, 0.4 * 64.0, 0.05);
}

TEST(DispersionTrace, WithoutDelayHitsAreConsumedAndDropped) {
    Hits hits;
    auto trace = hits.trace();
    trace->tick(0.0);
    hits.add(0);
    trace->tick(0.0);
    ASSERT_EQ(activeSweeps(*trace), 1);
    hits.peak = 0.0;  // Amount at 0
    hits.add(5);
    trace->tick(0.01);
    EXPECT_EQ(activeSweeps(*trace), 0);
    EXPECT_EQ(trace->consumed(), hits.written);
    EXPECT_FALSE(trace->busy());
}

TEST(DispersionTrace, OnlyAnUnreadHitIsNews) {
    Hits hits;
    hits.add(5000, false);
    auto trace = hits.trace();
    EXPECT_FALSE(trace->busy());
    trace->tick(0.016);
    for (int tick = 0; tick < 3; ++tick) {
        hits.add(16, false);  // a record per millisecond, none a hit
        EXPECT_FALSE(trace->busy());
    }
    hits.add(3);
    hits.add(12, false);
    EXPECT_TRUE(trace->busy());
    EXPECT_TRUE(trace->busy());  // asking again does not read it away
    trace->tick(0.016);
    EXPECT_EQ(activeSweeps(*trace), 1);
}

}  // namespace
}  // namespace uitest
