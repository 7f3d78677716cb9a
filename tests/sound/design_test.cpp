// The all-pass design on its own: section counts, the glide, the preview's
// group delay.
#include "vrm/allpass_design.h"
#include "vrm/dorv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace vrm {
namespace {

TEST(SectionDelayFactor, FollowsTheNodesAndInterpolates) {
    EXPECT_DOUBLE_EQ(sectionDelayFactor(0.0, 0), 0.215);
    EXPECT_DOUBLE_EQ(sectionDelayFactor(0.5, 0), 0.97);
    EXPECT_DOUBLE_EQ(sectionDelayFactor(1.0, 0), 2.76);
    EXPECT_DOUBLE_EQ(sectionDelayFactor(1.0, 1), 3.02);
    EXPECT_DOUBLE_EQ(sectionDelayFactor(0.125, 1), 0.885);
    EXPECT_DOUBLE_EQ(sectionDelayFactor(-3.0, 1), 0.77);  // pinch limited to 0..1
    EXPECT_DOUBLE_EQ(sectionDelayFactor(7.0, 0), 2.76);
}

TEST(SectionCount, AmountShareLimitedByDelay) {
    struct Case {
        double amount, frequency, pinch;
        int direction, sections;
    };
    const Case cases[] = {
        {0, 1000, 0.5, 0, 0},   {100, 1000, 0.5, 0, 64}, {100, 20, 1.0, 1, 6},
        {50, 1000, 0.5, 0, 32}, {60, 180, 0.6, 0, 38},   {150, 12000, 0.0, 0, 64},
        {-5, 12000, 0.0, 0, 0}, {100, 20, 0.0, 0, 64},   {100, 20, 0.5, 0, 20},
        {1, 1000, 0.5, 0, 1},   {0.7, 1000, 0.5, 0, 0},  {70, 3000, 1.0, 1, 45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sectionCount(c.amount, c.frequency, c.pinch, c.direction), c.sections)
            << c.amount << " " << c.frequency << " " << c.pinch << " " << c.direction;
}

AllpassDesign fresh(double rate) {
    AllpassDesign d;
    d.restart(rate);
    return d;
}

TEST(AllpassDesign, FirstDesignStartsWithoutGlide) {
    AllpassDesign d = fresh(48000);
    EXPECT_EQ(d.crossfadeLength, 960u);
    d.designSections(64, 1000, 0.5, 0);
    EXPECT_TRUE(d.designed);
    EXPECT_EQ(d.crossfadeLeft, 0u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(d.current[i].a1, d.target[i].a1);
        EXPECT_EQ(d.current[i].a2, d.target[i].a2);
        // A stable all-pass: poles inside the unit circle.
        EXPECT_LT(std::abs(d.target[i].a2), 1.0);
        EXPECT_LT(std::abs(d.target[i].a1), 1.0 + d.target[i].a2);
    }
}

TEST(AllpassDesign, AnchorAndCentresStayBelowTheLimit) {
    // At 22050 Hz, 12 kHz is limited to 0.45 * 22050 = 9922.5 Hz.
    AllpassDesign d = fresh(22050);
    d.designSections(10, 12000, 0.5, 0);
    const double limit = 2 * M_PI * 9922.5 / 22050;
    const double alpha = std::sin(limit) / (2 * 2 * std::pow(4.0, 0.5));
    // Down places the upper sections at the limit itself.
    EXPECT_DOUBLE_EQ(d.target[9].a1, -2 * std::cos(limit) / (1 + alpha));
}

TEST(AllpassDesign, SameParametersDoNotRestartAGlide) {
    AllpassDesign d = fresh(48000);
    d.designSections(40, 1000, 0.5, 0);
    d.designSections(40, 1200, 0.5, 0);
    ASSERT_EQ(d.crossfadeLeft, 960u);
    d.crossfadeLeft = 500;  // half-way through, as the audio thread would leave it
    const auto increment = d.increment;
    d.designSections(40, 1200, 0.5, 0);
    EXPECT_EQ(d.crossfadeLeft, 500u);
    EXPECT_EQ(0, std::memcmp(&increment, &d.increment, sizeof increment));
}

TEST(AllpassDesign, NewSectionsStartAtTheirTargetsWithClearedMemory) {
    AllpassDesign d = fresh(48000);
    d.designSections(10, 1000, 0.5, 0);
    d.stateLeft[12] = {3, 4};
    d.designSections(20, 1000, 0.5, 0);
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(d.current[i].a1, d.target[i].a1);
        EXPECT_EQ(d.stateLeft[i].s1, 0.0);
    }
    EXPECT_EQ(d.stateLeft[12].s2, 0.0);
    EXPECT_EQ(d.crossfadeLeft, 960u);
}

TEST(AllpassDesign, GroupDelayIsZeroWithoutSections) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    dorv->setValue(kAmount, 0);
    for (double f : {20.0, 100.0, 1000.0, 10000.0, 23999.0}) EXPECT_EQ(dorv->groupDelayMs(f), 0.0);
}

TEST(AllpassDesign, GroupDelayPeaksNearFrequencyAndFollowsIt) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    dorv->setValue(kAmount, 100);
    dorv->setValue(kPinch, 85);
    dorv->setValue(kFrequency, 900);
    // Down: the delay grows towards Frequency from above.
    EXPECT_GT(dorv->groupDelayMs(900), dorv->groupDelayMs(4000));
    EXPECT_GT(dorv->groupDelayMs(900), 50.0);
    const double before = dorv->groupDelayMs(900);
    dorv->setValue(kFrequency, 3000);
    EXPECT_GT(dorv->groupDelayMs(3000), dorv->groupDelayMs(900));
    EXPECT_NE(dorv->groupDelayMs(900), before);
    dorv->resetPreviewDesign();
    EXPECT_GT(dorv->groupDelayMs(3000), 0.0);
}

}  // namespace
}  // namespace vrm
