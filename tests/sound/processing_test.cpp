// The audio path's bookkeeping on the effect object itself: hit detection and
// its hold, the millisecond hit history and its beats, the glide of the
// coefficients, the smoothers.
#include "kit/plugin/denormals.h"
#include "vrm/dorv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vrm {
namespace {

// Runs blocks through a Dorv and checks its rings, counters and coefficients against numbers
// worked out from the sample rate. Tests that process audio build their own Effect, which
// activates on construction. Successive run calls continue one stream, so a half-filled bucket or
// a glide carries over from call to call. Values set between runs take effect in the next one. At
// 48 kHz a millisecond bucket is 48 samples and a 20 ms glide is 960.
struct Effect {
    std::unique_ptr<Dorv> dorv = std::make_unique<Dorv>(nullptr);
    std::vector<float> outL, outR;

    explicit Effect(double rate = 48000) { dorv->activate(rate); }

    // Both inputs must have the same length, as the frame count comes from the left one. The
    // outputs are replaced on each call.
    void run(const std::vector<float>& left, const std::vector<float>& right, bool playing = false,
             double beat = 0, double tempo = 120) {
        outL.assign(left.size(), 0.0f);
        outR.assign(left.size(), 0.0f);
        kit::ProcessBlock block;
        block.inputL = left.data();
        block.inputR = right.data();
        block.outputL = outL.data();
        block.outputR = outR.data();
        block.frames = uint32_t(left.size());
        block.playing = playing;
        block.beat = beat;
        block.tempo = tempo;
        kit::ScopedNoDenormals noDenormals;
        dorv->processBlock(block);
    }
    // Silence with the transport stopped, since playing defaults to false.
    void run(uint32_t frames) {
        std::vector<float> silence(frames, 0.0f);
        run(silence, silence);
    }
};

// Clicks of 0.5 at the given sample times, in silence.
std::vector<float> clicks(uint32_t frames, std::initializer_list<uint32_t> at) {
    // Each time indexes the buffer directly, so it must be below frames.
    std::vector<float> v(frames, 0.0f);
    for (uint32_t t : at) v[t] = 0.5f;
    return v;
}

// The hold lasts 2880 samples at 48 kHz. A second click at 30 ms (sample 1440) falls inside it,
// and one at 70 ms (sample 3360) comes after it.
TEST(HitDetector, ClickCountsAndHoldsFor60Ms) {
    struct Case {
        uint32_t second;  // ms after the first click
        bool counts;
    };
    for (const Case c : {Case{30, false}, Case{70, true}}) {
        Effect e;
        const uint32_t at = c.second * 48;
        const std::vector<float> input = clicks(9600, {0, at});
        e.run(input, input);
        ASSERT_EQ(e.dorv->hitWritten, 200u);
        EXPECT_EQ(e.dorv->hitRing[0].high, 1.0f);
        // Only one of the bucket's 48 samples carries the hit flag, so the lowest flag is 0 while
        // the highest is 1.
        EXPECT_EQ(e.dorv->hitRing[0].low, 0.0f);
        EXPECT_EQ(e.dorv->hitRing[c.second].high, c.counts ? 1.0f : 0.0f) << c.second << " ms";
        int hits = 0;
        // Counting over all 200 buckets also catches hits in places the checks above do not look
        // at.
        for (uint32_t i = 0; i < 200; ++i) hits += e.dorv->hitRing[i].high == 1.0f;
        EXPECT_EQ(hits, c.counts ? 2 : 1);
    }
}

TEST(HitDetector, OneSampleBucketsAtOneKilohertz) {
    Effect e(1000);
    // A one-sample bucket has the same flag as its low and its high, unlike the 48-sample case
    // above.
    EXPECT_EQ(e.dorv->hitBucketLength, 1u);
    const std::vector<float> input = clicks(100, {10});
    e.run(input, input);
    EXPECT_EQ(e.dorv->hitWritten, 100u);
    EXPECT_EQ(e.dorv->hitRing[10].low, 1.0f);
    EXPECT_EQ(e.dorv->hitRing[10].high, 1.0f);
    EXPECT_EQ(e.dorv->hitRing[9].high, 0.0f);
}

TEST(HitHistory, BucketsContinueAcrossChunksAndBlocksWithTheirBeats) {
    Effect e;
    const double tempo = 120;
    const double beatsPerSample = tempo / (48000.0 * 60.0);
    double beat = 4.0;
    // Blocks of 600 samples run as chunks of 256, 256 and 88.
    for (int b = 0; b < 5; ++b) {
        e.run(std::vector<float>(600, 0.0f), std::vector<float>(600, 0.0f), true, beat, tempo);
        beat += 600 * beatsPerSample;
    }
    ASSERT_EQ(e.dorv->hitWritten, 3000u / 48u);  // 62, with 24 samples gathered
    for (uint32_t i = 0; i < 62; ++i) {
        // A bucket's beat belongs to its first sample, even if that lay in the previous block.
        // Bucket 12 covers samples 576 to 623 across the boundary at 600, and its beat is 4.0 +
        // 576 / 24000 = 4.024.
        EXPECT_NEAR(e.dorv->hitRing[i].beat, 4.0 + i * 48 * beatsPerSample, 1e-12) << i;
    }
    // These 24 samples complete a bucket begun while playing; the transport state at its
    // completion decides the beat.
    e.run(24);
    EXPECT_EQ(e.dorv->hitWritten, 63u);
    // The transport stopped: no beat.
    EXPECT_EQ(e.dorv->hitRing[62].beat, -1.0);
}

TEST(HitHistory, StoppedTransportGivesNoBeat) {
    Effect e;
    for (int b = 0; b < 4; ++b) e.run(777);
    ASSERT_EQ(e.dorv->hitWritten, 4u * 777u / 48u);
    for (uint32_t i = 0; i < e.dorv->hitWritten; ++i) EXPECT_EQ(e.dorv->hitRing[i].beat, -1.0);
}

TEST(ScopeRing, HoldsTheMonoInput) {
    Effect e;
    // Longer than the 65536 slots, so the ring wraps: sample 69999 lands in slot 4463, while
    // scopeWritten keeps the full count.
    std::vector<float> left(70000), right(70000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = float(i % 100) / 100.0f;
        right[i] = -0.25f;
    }
    e.run(left, right);
    EXPECT_EQ(e.dorv->scopeWritten, 70000u);
    const size_t last = 69999;
    EXPECT_EQ(e.dorv->scopeRing[last % 65536], (left[last] + right[last]) * 0.5f);
    EXPECT_EQ(e.dorv->scopeSampleRate, 48000.0);
}

TEST(Glide, RestartsFromHalfWayAndLandsExactlyAfter20Ms) {
    Effect e;
    e.dorv->setValue(kAmount, 100);
    e.dorv->setValue(kFrequency, 1000);
    e.run(100);
    // A reference, so d shows the new state after each run; start and halfWay below are copies.
    const AllpassDesign& d = e.dorv->audioDesign();
    const auto start = d.current;

    e.dorv->setValue(kFrequency, 2000);
    e.run(480);
    EXPECT_EQ(d.crossfadeLeft, 480u);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(d.current[i].a1, (start[i].a1 + d.target[i].a1) / 2, 1e-12) << i;

    // A change half-way glides on from where the coefficients are now.
    const auto halfWay = d.current;
    e.dorv->setValue(kFrequency, 3000);
    e.run(1);
    EXPECT_EQ(d.crossfadeLeft, 959u);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(d.current[i].a2, halfWay[i].a2 + (d.target[i].a2 - halfWay[i].a2) / 960, 1e-15);
    // One sample before the end the coefficients must still differ from the target, which shows
    // that the glide does not land early.
    e.run(958);
    EXPECT_EQ(d.crossfadeLeft, 1u);
    EXPECT_NE(0, std::memcmp(&d.current, &d.target, sizeof d.current));
    e.run(1);
    EXPECT_EQ(d.crossfadeLeft, 0u);
    // Byte equality needs the last step to land on the target itself; 960 added increments could
    // leave a rounding error.
    EXPECT_EQ(0, std::memcmp(&d.current, &d.target, sizeof d.current));
    // Nothing changed: no new glide.
    e.run(10);
    EXPECT_EQ(d.crossfadeLeft, 0u);
}

TEST(Smoother, GlidesWithA20MsTimeConstantAndLandsExactly) {
    Smoother s;
    s.factor = float(1.0 - std::exp(-1000.0 / (48000.0 * 20.0)));
    s.jump(1.0f);
    s.target = 0.4f;
    for (int i = 0; i < 960; ++i) s.step();
    // After one time constant about 1/e of the way is left.
    EXPECT_NEAR((s.current - 0.4f) / 0.6f, std::exp(-1.0), 1e-3);
    int steps = 960;
    // The step limit ends the loop even if step() never lands on the target.
    while (s.current != s.target && steps < 48000) {
        s.step();
        ++steps;
    }
    EXPECT_EQ(s.current, 0.4f);
    // Reaching 0.0001 from 0.6 takes ln(6000), about 8.7 time constants or 8350 steps, against a
    // bound of 12000.
    EXPECT_LT(steps, 48000 / 4);  // 0.0001 of 0.6 is reached in about 175 ms
}

}  // namespace
}  // namespace vrm
