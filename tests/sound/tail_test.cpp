// "clap.tail" against the sound: after the reported tail an impulse's output
// stays below -80 dB of its peak, and the tail is not much longer than that.
#include "sound/rig.h"

#include "clap_extras.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dorvtest {
namespace {

constexpr clap_id kAmount = 0, kFrequency = 1, kPinch = 2, kDirection = 3;

uint32_t tailOf(const Rig& rig) {
    auto* tail = rig.dorv->extension<kit_clap_plugin_tail>(KIT_CLAP_EXT_TAIL);
    EXPECT_TRUE(tail);
    return tail ? tail->get(rig.dorv->plugin()) : 0;
}

// The last sample at or above -80 dB of the peak, in an impulse's output.
size_t ringOut(const Stereo& out) {
    float peak = 0.0f;
    for (float y : out.left) peak = std::max(peak, std::abs(y));
    size_t last = 0;
    for (size_t i = 0; i < out.frames(); ++i)
        if (std::abs(out.left[i]) >= peak * 1e-4f) last = i;
    return last;
}

TEST(Tail, CoversTheRingOutAndNotTwiceIt) {
    struct Setting {
        double amount, frequency, pinch, up, rate;
    };
    const Setting settings[] = {
        {50, 1000, 50, 0, 48000}, {100, 1000, 50, 0, 48000}, {100, 20, 100, 1, 48000},
        {100, 60, 100, 0, 44100}, {50, 1000, 50, 1, 48000},  {100, 12000, 0, 0, 48000},
        {10, 500, 80, 0, 48000},  {100, 200, 100, 0, 48000}, {100, 5000, 100, 1, 96000},
        {3, 2000, 20, 0, 48000},  {100, 40, 50, 1, 22050},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << s.amount << " % " << s.frequency << " Hz " << s.pinch
                                        << " % " << (s.up ? "Up" : "Down") << " at " << s.rate);
        Rig rig(
            {{kAmount, s.amount}, {kFrequency, s.frequency}, {kPinch, s.pinch}, {kDirection, s.up}},
            s.rate);
        // Known from activation on, before any audio.
        const uint32_t tail = tailOf(rig);
        Stereo impulse(size_t(tail) * 2 + 4800);
        impulse.left[0] = 1.0f;
        const size_t last = ringOut(rig.render(impulse, 4096));
        EXPECT_GT(tail, last);
        EXPECT_LE(tail, 2 * last);
    }
}

TEST(Tail, FollowsTheDesignAndTellsTheHost) {
    Rig rig({{kAmount, 0}});
    EXPECT_EQ(tailOf(rig), 0u);  // no sections: nothing rings
    Stereo block(2400);          // 50 ms: each change is estimated in its block
    rig.render(block);
    EXPECT_EQ(rig.dorv.host.calls().tailChanged, 0u);

    uint32_t previous = 0;
    for (double frequency : {1000.0, 200.0, 50.0}) {
        rig.set(kAmount, 100);
        rig.set(kFrequency, frequency);
        const uint32_t told = rig.dorv.host.calls().tailChanged;
        rig.render(block);
        const uint32_t tail = tailOf(rig);
        // Lower frequencies ring longer.
        EXPECT_GT(tail, previous) << frequency;
        EXPECT_EQ(rig.dorv.host.calls().tailChanged, told + 1) << frequency;
        previous = tail;
    }
    // A change that leaves the design alone tells nothing.
    const uint32_t told = rig.dorv.host.calls().tailChanged;
    rig.set(6 /* Mix */, 50);
    rig.render(block);
    EXPECT_EQ(rig.dorv.host.calls().tailChanged, told);
    // Under automation the estimate follows within 50 ms.
    rig.set(kAmount, 0);
    Stereo small(64);
    uint32_t frames = 0;
    while (tailOf(rig) != 0 && frames < 48000) {
        rig.render(small);
        frames += 64;
    }
    EXPECT_LE(frames, 2400u + 64u);
    EXPECT_EQ(tailOf(rig), 0u);
    EXPECT_TRUE(rig.dorv.host.calls().threadViolations.empty());
}

// A host may ask before it activates the plug-in, or between activations:
// the answer is the tail of the current setting at the rate the plug-in last
// ran at (48 kHz before the first activation), the one activation reports.
TEST(Tail, IsTheSettingsBeforeAndBetweenActivations) {
    const auto set = [](Dorv& dorv, double frequency) {
        kithost::InputEventList in;
        in.paramValue(0, kAmount, 100);
        in.paramValue(0, kFrequency, frequency);
        kithost::OutputEventList out;
        EXPECT_TRUE(dorv->flush(in, out));
    };
    // frequency 0: the default setting.
    const auto activatedTail = [&](double frequency, double rate) {
        Dorv fresh;
        if (frequency > 0) set(fresh, frequency);
        EXPECT_TRUE(fresh->activate(rate, 1, 512));
        auto* tail = fresh->extension<kit_clap_plugin_tail>(KIT_CLAP_EXT_TAIL);
        return tail ? tail->get(fresh->plugin()) : 0u;
    };
    Dorv dorv;
    auto* tail = dorv->extension<kit_clap_plugin_tail>(KIT_CLAP_EXT_TAIL);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->get(dorv->plugin()), activatedTail(0, 48000));
    set(dorv, 200);
    const uint32_t before = tail->get(dorv->plugin());
    EXPECT_EQ(before, activatedTail(200, 48000));
    EXPECT_GT(before, 0u);

    ASSERT_TRUE(dorv->activate(44100, 1, 512));
    dorv->deactivate();
    set(dorv, 60);
    EXPECT_EQ(tail->get(dorv->plugin()), activatedTail(60, 44100));
    EXPECT_GT(tail->get(dorv->plugin()), before);
}

}  // namespace
}  // namespace dorvtest
