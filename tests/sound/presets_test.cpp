// The factory presets and the two random ways to a new setting.
#include "vrm/dorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

namespace vrm {
namespace {

// The tests pin the preset list to exact names and texts, and check randomise and mutate from two
// sides. One side is exact: the draws are repeated with a standard generator and the same
// formulas. The other is statistical: results over many seeds are sorted into Tenths and must fill
// the range evenly. randomise replaces four parameters whatever they held, while mutate moves from
// the current values, so the mutate tests set a starting point before each call.
TEST(FactoryPresets, FifteenInOrderBuiltOnce) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    const auto first = dorv->factoryPresets();
    // The temporary Dorv is gone after this statement, so the equal data pointers below show that
    // the list does not belong to one instance.
    const auto second = Dorv(nullptr).factoryPresets();
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(first.data(), second.data());
    EXPECT_EQ(first.front().name, "Laser");
    EXPECT_EQ(first.front().category, "Laser");
    EXPECT_EQ(first.front().text,
              "kit-state 1\namount=100\nfrequency=900\npinch=85\ndirection=0\nhits_only=0\n"
              "sensitivity=50\nmix=100\ndelta=0\n");
    EXPECT_EQ(first[4].name, "Kick Zap");
    EXPECT_EQ(first[4].text,
              "kit-state 1\namount=60\nfrequency=180\npinch=60\ndirection=0\nhits_only=1\n"
              "sensitivity=45\nmix=100\ndelta=0\n");
    EXPECT_EQ(first.back().name, "Transient Blur");
    EXPECT_EQ(first.back().category, "Subtle");
}

TEST(MersenneTwister, IsTheStandardOne) {
    std::mt19937 rng(5489);
    EXPECT_EQ(rng(), 3499211612u);
    EXPECT_EQ(rng(), 581869302u);
    // Two outputs are already taken, and 2 + 9997 = 9999, so the next call returns the 10000th.
    rng.discard(9997);
    EXPECT_EQ(rng(), 4123659995u);  // the 10000th output
}

// The uniform number the effect draws: two outputs a, b, 53 bits.
double uniform(std::mt19937& rng) {
    // The first output supplies the low 21 bits (32 - 11) and the second the upper 32, so the
    // order of the two draws matters. The 64-bit type keeps b << 21 from losing its top bits.
    // Dividing by 2^53 gives a value from 0 up to but not including 1.
    const uint64_t a = rng();
    const uint64_t b = rng();
    return double((b << 21) | (a >> 11)) / 9007199254740992.0;
}

TEST(Randomise, DrawsFromTheSeedInOrder) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    dorv->setValue(kHitsOnly, 1);
    dorv->setValue(kSensitivity, 33);
    dorv->setValue(kMix, 44);
    for (uint32_t seed : {0u, 1u, 42u, 0xFFFFFFFFu}) {
        dorv->randomise(seed);
        std::mt19937 rng(seed);
        // Declarators are evaluated left to right, so u1 to u4 use up eight generator outputs in a
        // fixed order. The checks below are exact, so a different draw order, or arithmetic that
        // rounds differently, would fail them.
        const double u1 = uniform(rng), u2 = uniform(rng), u3 = uniform(rng), u4 = uniform(rng);
        EXPECT_EQ(dorv->value(kAmount), u1 * 80 + 20);
        EXPECT_EQ(dorv->value(kFrequency), 120 * std::pow(50.0, u2));
        EXPECT_EQ(dorv->value(kPinch), u3 * 100);
        EXPECT_EQ(dorv->value(kDirection), u4 < 0.5 ? 0 : 1);
        // The rest is left alone.
        EXPECT_EQ(dorv->value(kHitsOnly), 1);
        EXPECT_EQ(dorv->value(kSensitivity), 33);
        EXPECT_EQ(dorv->value(kMix), 44);
    }
}

TEST(Randomise, SameSeedSameValuesAllInRange) {
    auto a = std::make_unique<Dorv>(nullptr);
    auto b = std::make_unique<Dorv>(nullptr);
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        a->randomise(seed);
        b->randomise(seed);
        for (uint32_t id : {kAmount, kFrequency, kPinch, kDirection})
            ASSERT_EQ(a->value(id), b->value(id));
        ASSERT_GE(a->value(kAmount), 20);
        ASSERT_LE(a->value(kAmount), 100);
        ASSERT_GE(a->value(kFrequency), 120);
        ASSERT_LE(a->value(kFrequency), 6000);
        ASSERT_GE(a->value(kPinch), 0);
        ASSERT_LE(a->value(kPinch), 100);
    }
}

TEST(Mutate, StaysNearAndWithinRange) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    struct Start {
        double amount, frequency, pinch;
    };
    // The first two starts lie near the ends of the ranges, so a step can run into a limit: 95 +
    // 10 is held at 100, 12000 * 1.25 at 12000, and 20 * 0.8 at 20. The third has room on both
    // sides.
    for (const Start s : {Start{95, 12000, 95}, Start{5, 20, 3}, Start{50, 1000, 50}}) {
        for (uint32_t seed = 0; seed < 500; ++seed) {
            // Without setting the start again for each seed, the steps would add up and leave the
            // bounds checked below.
            dorv->setValue(kAmount, s.amount);
            dorv->setValue(kFrequency, s.frequency);
            dorv->setValue(kPinch, s.pinch);
            dorv->setValue(kDirection, 1);
            dorv->mutate(seed);
            const double amount = dorv->value(kAmount);
            const double frequency = dorv->value(kFrequency);
            const double pinch = dorv->value(kPinch);
            ASSERT_LE(amount, std::min(100.0, s.amount + 10));
            ASSERT_GE(amount, std::max(0.0, s.amount - 10));
            ASSERT_LE(frequency, std::min(12000.0, s.frequency * 1.25));
            ASSERT_GE(frequency, std::max(20.0, s.frequency * 0.8));
            ASSERT_LE(pinch, std::min(100.0, s.pinch + 10));
            ASSERT_GE(pinch, std::max(0.0, s.pinch - 10));
            ASSERT_EQ(dorv->value(kDirection), 1);
        }
    }
}

// Counts of values falling into each tenth of [low, high]; fails on a value
// outside it.
struct Tenths {
    double low, high;
    std::array<int, 10> counts{};

    void add(double v) {
        // A value outside the range ends add here, before it could index past the counts.
        ASSERT_GE(v, low);
        ASSERT_LE(v, high);
        // With a range of 20 to 100, 47 gives 3.375 and goes to tenth 3. The value 100 gives 10,
        // which min puts into the last tenth.
        counts[std::min(9, int((v - low) / (high - low) * 10))] += 1;
    }
    // Even within five standard deviations of a uniform draw's count.
    void expectEven(const char* what, int draws) const {
        const double expected = draws / 10.0;
        // A tenth's count is binomial with variance draws * 0.1 * 0.9, which is expected * 0.9.
        // For 4000 draws, 400 are expected and the slack is about 95.
        const double slack = 5 * std::sqrt(expected * 0.9);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(counts[i], expected, slack) << what << ", tenth " << i;
    }
};

// What a wrong formula would still keep in range: the draws fill the whole
// stated range evenly (Frequency evenly on a log scale, Direction half and half).
TEST(Randomise, FillsTheStatedRangesEvenly) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    constexpr int kDraws = 4000;
    // Frequency is 120 * 50^u, so its logarithm is linear in u and spreads evenly between these
    // limits.
    Tenths amount{20, 100}, logFrequency{std::log(120.0), std::log(6000.0)}, pinch{0, 100};
    int up = 0;
    for (uint32_t seed = 0; seed < kDraws; ++seed) {
        // The product wraps at 32 bits. The multiplier is odd, so different loop values still give
        // different seeds.
        dorv->randomise(seed * 2654435761u);
        amount.add(dorv->value(kAmount));
        logFrequency.add(std::log(dorv->value(kFrequency)));
        pinch.add(dorv->value(kPinch));
        up += dorv->value(kDirection) == 1 ? 1 : 0;
    }
    amount.expectEven("amount", kDraws);
    logFrequency.expectEven("frequency", kDraws);
    pinch.expectEven("pinch", kDraws);
    // For a fair choice the variance is draws / 4, so 2000 is allowed to be off by about 158.
    EXPECT_NEAR(up, kDraws / 2, 5 * std::sqrt(kDraws / 4.0));
}

TEST(Mutate, FillsItsStepsEvenly) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    constexpr int kDraws = 4000;
    // Since 0.8 is 1 / 1.25, the two log limits lie equally far from zero, at about -0.223 and
    // 0.223.
    Tenths amountStep{-10, 10}, frequencyFactor{std::log(0.8), std::log(1.25)}, pinchStep{-10, 10};
    for (uint32_t seed = 0; seed < kDraws; ++seed) {
        // The start lies far enough from every limit that no step is cut off: Amount and Pinch
        // stay within 40 to 60 and Frequency within 800 to 1250. Cut-off steps would pile up in an
        // end tenth and upset the even spread.
        dorv->setValue(kAmount, 50);
        dorv->setValue(kFrequency, 1000);
        dorv->setValue(kPinch, 50);
        dorv->mutate(seed * 2654435761u);
        amountStep.add(dorv->value(kAmount) - 50);
        frequencyFactor.add(std::log(dorv->value(kFrequency) / 1000));
        pinchStep.add(dorv->value(kPinch) - 50);
    }
    amountStep.expectEven("amount", kDraws);
    frequencyFactor.expectEven("frequency", kDraws);
    pinchStep.expectEven("pinch", kDraws);
}

}  // namespace
}  // namespace vrm
