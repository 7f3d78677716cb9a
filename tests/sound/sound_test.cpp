// What Dorv sounds like, heard through our CLAP host: the chain against an
// independent evaluation of its design, and the blend's edge cases.
#include "sound/cascade_model.h"
#include "sound/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace dorvtest {
namespace {

constexpr clap_id kAmount = 0, kFrequency = 1, kPinch = 2, kDirection = 3, kHitsOnly = 4,
                  kSensitivity = 5, kMix = 6, kDelta = 7;

Stereo impulseAndClicks(size_t frames) {
    Stereo s(frames);
    s.left[0] = 1.0f;
    for (size_t t = 100; t < frames; t += 4800) s.right[t] = (t / 4800) % 2 ? -0.5f : 0.5f;
    return s;
}

// The output is float: the model rounded to float may differ by half a step.
void expectClose(const std::vector<float>& out, const std::vector<double>& model) {
    ASSERT_EQ(out.size(), model.size());
    double worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double excess = std::abs(out[i] - model[i]) - std::abs(model[i]) * 0x1p-24;
        if (excess > worst) worst = excess, at = i;
    }
    EXPECT_LE(worst, 1e-9) << "at sample " << at << ": " << out[at] << " vs " << model[at];
}

struct Tone {
    double amount, frequency, pinch;
    bool up;
    size_t sections;
};

TEST(Sound, ChainMatchesTheDesignFormulas) {
    const Tone tones[] = {{100, 1000, 50, false, 64},
                          {60, 180, 60, false, 38},
                          {70, 3000, 100, true, 45},
                          {100, 20, 100, true, 6}};
    for (const Tone& tone : tones) {
        SCOPED_TRACE(testing::Message() << tone.amount << " % " << tone.frequency << " Hz "
                                        << tone.pinch << " % " << (tone.up ? "Up" : "Down"));
        const auto sections = modelCascade(tone.amount, tone.frequency, tone.pinch, tone.up, 48000);
        ASSERT_EQ(sections.size(), tone.sections);
        Rig rig({{kAmount, tone.amount},
                 {kFrequency, tone.frequency},
                 {kPinch, tone.pinch},
                 {kDirection, tone.up ? 1.0 : 0.0}});
        const Stereo in = impulseAndClicks(48000);
        const Stereo out = rig.render(in, 480);
        expectClose(out.left, runCascade(sections, in.left));
        expectClose(out.right, runCascade(sections, in.right));
    }
}

TEST(Sound, ChainMatchesAtOtherSampleRates) {
    for (double rate : {22050.0, 96000.0}) {
        const auto sections = modelCascade(80, 12000, 30, false, rate);
        Rig rig({{kAmount, 80}, {kFrequency, 12000}, {kPinch, 30}}, rate);
        const Stereo in = impulseAndClicks(20000);
        const Stereo out = rig.render(in, 333);
        expectClose(out.left, runCascade(sections, in.left));
    }
}

Stereo noise(size_t frames, float level, uint32_t seed = 3) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-level, level);
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) s.left[i] = u(rng), s.right[i] = u(rng);
    return s;
}

TEST(Sound, NoAmountPassesTheInputOrSilenceWithDelta) {
    const Stereo in = noise(5000, 1.0f);
    Rig plain({{kAmount, 0}, {kMix, 63}});
    const Stereo out = plain.render(in);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);

    Rig delta({{kAmount, 0}, {kDelta, 1}, {kMix, 80}});
    const Stereo silence = delta.render(in);
    EXPECT_EQ(silence.left, std::vector<float>(5000, 0.0f));
    EXPECT_EQ(silence.right, std::vector<float>(5000, 0.0f));
}

TEST(Sound, HitsOnlyLeavesQuietInputAlone) {
    // Sensitivity 50: hits from -30 dB (0.0316); this never gets there.
    const Stereo in = noise(24000, 0.02f);
    Rig rig({{kAmount, 100}, {kHitsOnly, 1}, {kSensitivity, 50}});
    const Stereo out = rig.render(in);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
}

TEST(Sound, HitsOnlyZapsAHitAndFadesBackToTheInput) {
    // A click on quiet noise: the gate opens for the zap, then the noise is
    // itself again once the zap (4 sections at 1 kHz, about 5 ms) and the
    // fade are over.
    Stereo in = noise(9600, 0.01f);
    in.left[1000] = in.right[1000] = 0.8f;
    Rig rig({{kAmount, 6}, {kFrequency, 1000}, {kHitsOnly, 1}});
    const Stereo out = rig.render(in, 256);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out.left[i], in.left[i]) << i;
    double change = 0;
    for (size_t i = 1000; i < 1500; ++i) change += std::abs(out.left[i] - in.left[i]);
    EXPECT_GT(change, 0.1);
    for (size_t i = 4000; i < 9600; ++i) ASSERT_EQ(out.left[i], in.left[i]) << i;
}

TEST(Sound, MixAppliesFromTheFirstSampleAfterReset) {
    // Delta on: out = mix * (wet - dry); the first wet sample of an impulse
    // is the product of the sections' a2.
    const auto sections = modelCascade(50, 1000, 50, false, 48000);
    double first = 1;
    for (const Section& s : sections) first *= s.a2;
    const double expected = (first - 1.0) * double(0.4f);

    Stereo in(64);
    in.left[0] = in.right[0] = 1.0f;
    Rig rig({{kMix, 40}, {kDelta, 1}});
    EXPECT_NEAR(rig.render(in).left[0], expected, 1e-7);

    // Mix moved to 100 while running, then a reset: no glide back from 100.
    rig.set(kMix, 100);
    rig.render(Stereo(4800));
    rig.set(kMix, 40);
    rig.render(Stereo(1));
    rig.dorv->reset();
    EXPECT_NEAR(rig.render(in).left[0], expected, 1e-7);
}

TEST(Sound, ResetForgetsTheChainsMemory) {
    Stereo in(2000);
    in.left[0] = 1.0f;
    in.right[5] = -1.0f;
    Rig rig({{kAmount, 100}, {kFrequency, 300}, {kPinch, 90}});
    const Stereo first = rig.render(in, 2000);
    rig.dorv->reset();
    const Stereo second = rig.render(in, 2000);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
}

}  // namespace
}  // namespace dorvtest

namespace dorvtest {
namespace {

// An output channel that holds only zeros carries its bit in the constant
// mask, for float and for 64-bit buffers; one still ringing out (the left,
// after its click) does not.
TEST(Sound, SilentOutputChannelsAreMarkedConstant) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "64-bit" : "32-bit");
        Rig rig({});
        const std::vector<float> silence(256, 0.0f), click = [] {
            std::vector<float> v(256, 0.0f);
            v[10] = 0.5f;
            return v;
        }();
        struct Case {
            const std::vector<float>& left;
            const std::vector<float>& right;
            uint64_t mask;
        };
        for (const Case& c :
             {Case{silence, silence, 3}, Case{click, silence, 2}, Case{silence, silence, 2}}) {
            std::vector<float> outL(256), outR(256);
            std::vector<double> wideL(c.left.begin(), c.left.end()),
                wideR(c.right.begin(), c.right.end()), wideOutL(256), wideOutR(256);
            if (wide) {
                double* in[] = {wideL.data(), wideR.data()};
                double* out[] = {wideOutL.data(), wideOutR.data()};
                ASSERT_EQ(rig.dorv->process(in, out, 256), CLAP_PROCESS_CONTINUE);
            } else {
                rig.process(c.left.data(), c.right.data(), outL.data(), outR.data(), 256);
            }
            EXPECT_EQ(rig.dorv->outputConstantMask(0), c.mask);
        }
    }
}

}  // namespace
}  // namespace dorvtest
