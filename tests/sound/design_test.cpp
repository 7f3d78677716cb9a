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

// The group delay as a user reads the dispersion curve: where it peaks and how
// high, found by scanning the stage's 20 Hz to 20 kHz rather than from the
// design's formulas.
struct Peak {
    double frequency = 0.0;
    double delayMs = -1.0;
};

Peak groupDelayPeak(Dorv& dorv) {
    Peak peak;
    constexpr int kSteps = 400;
    for (int i = 0; i <= kSteps; ++i) {
        const double f = 20.0 * std::pow(1000.0, double(i) / kSteps);
        const double delay = dorv.groupDelayMs(f);
        if (delay > peak.delayMs) peak = {f, delay};
    }
    return peak;
}

void setTone(Dorv& dorv, double amount, double frequency, double pinch, int direction) {
    dorv.setValue(kAmount, amount);
    dorv.setValue(kFrequency, frequency);
    dorv.setValue(kPinch, pinch);
    dorv.setValue(kDirection, direction);
}

// A narrow region peaks within a tenth of an octave of Frequency; a wide one
// (Pinch below 50 %) is a broad hill whose top may lie up to 0.6 octave off.
double peakToleranceOctaves(double pinch) {
    return pinch >= 50 ? 0.1 : 0.6;
}

constexpr double kSweepFrequencies[] = {20,   35,   60,   100,  180,  300,  550,
                                        1000, 1800, 3000, 5500, 8000, 12000};

// A wide region (Pinch below 50 %) above 3 kHz reaches the design's limit
// near 21.6 kHz, where Down piles its upper sections: no peak to read there.
bool peakReadable(double frequency, double pinch) {
    return pinch >= 50 || frequency <= 3000;
}

TEST(GroupDelay, PeaksAtFrequencyForEveryFactoryPreset) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    for (const kit::FactoryPreset& preset : dorv->factoryPresets()) {
        ASSERT_TRUE(dorv->loadState(preset.text)) << preset.name;
        const double frequency = dorv->value(kFrequency);
        const Peak peak = groupDelayPeak(*dorv);
        EXPECT_NEAR(std::log2(peak.frequency / frequency), 0.0,
                    peakToleranceOctaves(dorv->value(kPinch)))
            << preset.name << ": peak at " << peak.frequency << " Hz";
        EXPECT_GT(peak.delayMs, 0.0) << preset.name;
    }
}

TEST(GroupDelay, PeaksAtFrequencyAcrossSettings) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    for (int direction : {0, 1})
        for (double frequency : kSweepFrequencies)
            for (double amount : {10.0, 40.0, 70.0, 100.0})
                for (double pinch = 0; pinch <= 100; pinch += 10) {
                    if (!peakReadable(frequency, pinch)) continue;
                    setTone(*dorv, amount, frequency, pinch, direction);
                    const Peak peak = groupDelayPeak(*dorv);
                    EXPECT_NEAR(std::log2(peak.frequency / frequency), 0.0,
                                peakToleranceOctaves(pinch))
                        << "direction " << direction << ", " << frequency << " Hz, amount "
                        << amount << ", pinch " << pinch << ": peak at " << peak.frequency;
                }
}

TEST(GroupDelay, PeakGrowsWithAmountAndPinch) {
    auto dorv = std::make_unique<Dorv>(nullptr);
    // Where the one-second limit holds the section count back, more Amount or
    // Pinch cannot add delay: compare only settings whose count Amount sets.
    const auto countFollowsAmount = [](double amount, double frequency, double pinch, int dir) {
        return sectionCount(amount, frequency, pinch / 100, dir) == std::lround(amount * 0.64);
    };
    for (int direction : {0, 1})
        for (double frequency : kSweepFrequencies)
            for (double amount = 10; amount <= 85; amount += 25)
                for (double pinch = 0; pinch < 100; pinch += 20) {
                    if (!peakReadable(frequency, pinch)) continue;
                    setTone(*dorv, amount, frequency, pinch, direction);
                    const double base = groupDelayPeak(*dorv).delayMs;
                    const auto where = [&] {
                        return ::testing::Message()
                               << "direction " << direction << ", " << frequency << " Hz, amount "
                               << amount << ", pinch " << pinch;
                    };
                    if (countFollowsAmount(amount + 15, frequency, pinch, direction)) {
                        setTone(*dorv, amount + 15, frequency, pinch, direction);
                        ASSERT_GT(groupDelayPeak(*dorv).delayMs, base) << where() << " +15 amount";
                    }
                    if (countFollowsAmount(amount, frequency, pinch + 20, direction)) {
                        setTone(*dorv, amount, frequency, pinch + 20, direction);
                        ASSERT_GT(groupDelayPeak(*dorv).delayMs, base) << where() << " +20 pinch";
                    }
                }
}

}  // namespace
}  // namespace vrm
