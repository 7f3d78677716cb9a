// Dorv under abuse, through our CLAP host: loud noise with every parameter
// automated, extreme sample rates and block sizes, non-finite input; and the
// promises a host relies on: inputs left alone, the same render every time.
#include "sound/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace dorvtest {
namespace {

constexpr clap_id kParams = 8;
constexpr double kMin[kParams] = {0, 20, 0, 0, 0, 0, 0, 0};
constexpr double kMax[kParams] = {100, 12000, 100, 1, 1, 100, 100, 1};

Stereo noise(size_t frames, float level, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-level, level);
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) s.left[i] = u(rng), s.right[i] = u(rng);
    return s;
}

bool allFinite(const std::vector<float>& v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Renders `in` into `out` (which may be `in` itself) with random block sizes
// up to `maxBlock` and random automation of every parameter at random times
// inside the blocks.
void automate(Rig& rig, const Stereo& in, Stereo& out, uint32_t maxBlock, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (size_t start = 0; start < in.frames();) {
        const uint32_t frames =
            uint32_t(std::min<size_t>(1 + rng() % maxBlock, in.frames() - start));
        const int events = int(rng() % 4);
        std::vector<uint32_t> times;
        for (int e = 0; e < events; ++e) times.push_back(uint32_t(rng() % frames));
        std::sort(times.begin(), times.end());
        for (uint32_t t : times) {
            const clap_id id = rng() % kParams;
            rig.pending.paramValue(t, id, kMin[id] + (kMax[id] - kMin[id]) * u(rng));
        }
        rig.process(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                    out.right.data() + start, frames);
        start += frames;
    }
}

Stereo automate(Rig& rig, const Stereo& in, uint32_t maxBlock, uint32_t seed) {
    Stereo out(in.frames());
    automate(rig, in, out, maxBlock, seed);
    return out;
}

TEST(Robustness, FullScaleNoiseWithAutomationStaysFinite) {
    Rig rig({{0, 100}});
    for (int second = 0; second < 60; ++second) {
        const Stereo in = noise(48000, 1.0f, second);
        const Stereo out = automate(rig, in, 1024, 1000 + second);
        ASSERT_TRUE(allFinite(out.left) && allFinite(out.right)) << "second " << second;
    }
}

TEST(Robustness, EverySampleRateAndBlockSize) {
    for (double rate :
         {1000.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0}) {
        SCOPED_TRACE(rate);
        Rig rig({{0, 100}, {1, 20}, {2, 100}, {3, 1}, {4, 1}}, rate, 16384);
        const Stereo in = noise(size_t(std::max(rate, 40000.0)), 0.9f, uint32_t(rate));
        Stereo out = automate(rig, in, 16384, 7);
        ASSERT_TRUE(allFinite(out.left) && allFinite(out.right));
        // The extremes: one frame, then the largest block.
        out = rig.render(noise(16384 + 1, 0.9f, 8), 1);
        out = rig.render(noise(16384 * 2, 0.9f, 9), 16384);
        ASSERT_TRUE(allFinite(out.left) && allFinite(out.right));
    }
}

TEST(Robustness, NonFiniteInputDoesNotSilenceForEver) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), 3e38f}) {
        SCOPED_TRACE(bad);
        Rig rig({{0, 100}, {4, 1}, {6, 70}});
        Stereo in = noise(4096, 0.5f, 1);
        in.left[700] = in.right[701] = bad;
        in.left[1000] = bad;
        rig.render(in, 512);
        // The block after the one with the bad input is finite again, and so
        // is every later one, hits and all.
        for (int b = 0; b < 20; ++b) {
            Stereo next = noise(512, 0.5f, 10 + b);
            next.left[100] = 0.9f;
            const Stereo out = rig.render(next, 512);
            ASSERT_TRUE(allFinite(out.left) && allFinite(out.right)) << "block " << b;
        }
    }
}

TEST(Robustness, OutOfPlaceLeavesInputsAndInPlaceGivesTheSame) {
    const Stereo in = noise(20000, 0.7f, 4);
    const Stereo copy = in;
    Rig a({{0, 80}, {6, 50}});
    const Stereo outOfPlace = automate(a, in, 700, 5);
    EXPECT_EQ(in.left, copy.left);
    EXPECT_EQ(in.right, copy.right);

    Rig b({{0, 80}, {6, 50}});
    Stereo inPlace = in;
    automate(b, inPlace, inPlace, 700, 5);
    EXPECT_EQ(inPlace.left, outOfPlace.left);
    EXPECT_EQ(inPlace.right, outOfPlace.right);

    // A third instance renders the same bits again.
    Rig c({{0, 80}, {6, 50}});
    const Stereo again = automate(c, in, 700, 5);
    EXPECT_EQ(again.left, outOfPlace.left);
    EXPECT_EQ(again.right, outOfPlace.right);
}

}  // namespace
}  // namespace dorvtest
