// A host's modulation through our CLAP host: an offset on top of a value
// sounds exactly as that value set directly, glides the same way, and leaves
// the saved state and the values the host reads alone.
#include "sound/rig.h"

#include <clap/events.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace dorvtest {
namespace {

// Clicks loud and quiet (Sensitivity decides whether the quiet ones count) over noise.
Stereo clicksOverNoise(size_t frames) {
    Stereo s(frames);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    for (size_t i = 0; i < frames; ++i) s.left[i] = s.right[i] = noise(random);
    for (size_t t = 300; t < frames; t += 6000) {
        const float level = (t / 6000) % 2 ? 0.9f : 0.1f;
        s.left[t] += level;
        s.right[t] -= level;
    }
    return s;
}

const Settings kBase = {{kAmount, 60},  {kFrequency, 3000}, {kPinch, 40},
                        {kHitsOnly, 1}, {kSensitivity, 20}, {kMix, 60}};

// Renders `in` in blocks of 512 with each rig's events at their absolute frames.
struct Timed {
    size_t frame;
    clap_event_param_mod mod;  // used when `isMod`
    clap_id id;
    double value;
    bool isMod;
};

Stereo render(Rig& rig, const Stereo& in, const std::vector<Timed>& events) {
    Stereo out(in.frames());
    constexpr uint32_t kBlock = 512;
    for (size_t start = 0; start < in.frames(); start += kBlock) {
        for (const Timed& e : events) {
            if (e.frame < start || e.frame >= start + kBlock) continue;
            const uint32_t time = uint32_t(e.frame - start);
            if (!e.isMod) {
                rig.pending.paramValue(time, e.id, e.value);
            } else {
                clap_event_param_mod m = e.mod;
                m.header.time = time;
                rig.pending.add(m);
            }
        }
        const uint32_t frames = uint32_t(std::min<size_t>(kBlock, in.frames() - start));
        rig.process(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                    out.right.data() + start, frames);
    }
    return out;
}

clap_event_param_mod mod(clap_id id, double amount, int32_t noteId = -1, int16_t port = -1,
                         int16_t channel = -1, int16_t key = -1) {
    clap_event_param_mod m{};
    m.header = {sizeof m, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
    m.param_id = id;
    m.note_id = noteId;
    m.port_index = port;
    m.channel = channel;
    m.key = key;
    m.amount = amount;
    return m;
}
Timed modAt(size_t frame, const clap_event_param_mod& m) {
    return {frame, m, m.param_id, 0, true};
}
Timed valueAt(size_t frame, clap_id id, double v) {
    return {frame, {}, id, v, false};
}

double baseOf(clap_id id) {
    for (const auto& [key, v] : kBase)
        if (key == id) return v;
    return 0;
}

void expectSame(const Stereo& a, const Stereo& b) {
    ASSERT_EQ(a.frames(), b.frames());
    for (size_t i = 0; i < a.frames(); ++i) {
        ASSERT_EQ(a.left[i], b.left[i]) << "left, sample " << i;
        ASSERT_EQ(a.right[i], b.right[i]) << "right, sample " << i;
    }
}

bool differs(const Stereo& a, const Stereo& b) {
    return a.left != b.left || a.right != b.right;
}

// An offset arrives mid-block and later goes back to 0; the direct rig gets
// the summed value (clamped to the range) at the same frames.
TEST(Modulation, SoundsAsTheSameValueSetDirectlyAtTheSameSample) {
    struct Case {
        clap_id id;
        double offset, heard;
    };
    const Case cases[] = {
        {kAmount, 25, 85},       {kFrequency, 1200, 4200},
        {kPinch, -30, 10},       {kSensitivity, 40, 60},
        {kMix, 20, 80},          {kMix, 70, 100},  // past the top: the range's end
        {kFrequency, -5000, 20},                   // past the bottom
    };
    const Stereo in = clicksOverNoise(48000);
    Rig plain(kBase);
    const Stereo unmodulated = render(plain, in, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.id << " offset " << c.offset);
        Rig modulated(kBase), direct(kBase);
        const Stereo a = render(
            modulated, in, {modAt(3000 + 77, mod(c.id, c.offset)), modAt(30000, mod(c.id, 0))});
        const Stereo b = render(
            direct, in, {valueAt(3000 + 77, c.id, c.heard), valueAt(30000, c.id, baseOf(c.id))});
        expectSame(a, b);
        EXPECT_TRUE(differs(a, unmodulated));
        EXPECT_EQ(*modulated.dorv->paramValue(c.id), baseOf(c.id));  // the host reads its own value
    }
}

// What is heard is the value plus the modulation: a new value keeps the
// offset; a reset drops it.
TEST(Modulation, ANewValueKeepsTheOffsetAndResetClearsIt) {
    const Stereo in = clicksOverNoise(8192);
    Rig modulated(kBase), direct(kBase);
    expectSame(render(modulated, in, {modAt(0, mod(kAmount, 20))}),
               render(direct, in, {valueAt(0, kAmount, 80)}));
    expectSame(render(modulated, in, {valueAt(100, kAmount, 30)}),
               render(direct, in, {valueAt(100, kAmount, 50)}));
    modulated.dorv->reset();
    direct.dorv->reset();
    expectSame(render(modulated, in, {}), render(direct, in, {valueAt(0, kAmount, 30)}));
}

// Modulation the plug-in does not take changes nothing: per note, port,
// channel or key (it declares none of those), on a switch, or not a number.
TEST(Modulation, RefusedModulationChangesNothing) {
    const clap_event_param_mod refused[] = {
        mod(kAmount, 30, 5),
        mod(kAmount, 30, -1, 0),
        mod(kAmount, 30, -1, -1, 0),
        mod(kAmount, 30, -1, -1, -1, 60),
        mod(kDirection, 1),
        mod(kHitsOnly, -1),
        mod(kDelta, 1),
        mod(kMix, std::numeric_limits<double>::quiet_NaN()),
        mod(kMix, std::numeric_limits<double>::infinity()),
        mod(99, 1),
    };
    const Stereo in = clicksOverNoise(8192);
    Rig plain(kBase);
    const Stereo expected = render(plain, in, {});
    for (const clap_event_param_mod& m : refused) {
        SCOPED_TRACE(testing::Message() << "parameter " << m.param_id << " note " << m.note_id
                                        << " port " << m.port_index << " channel " << m.channel
                                        << " key " << m.key << " amount " << m.amount);
        Rig rig(kBase);
        expectSame(render(rig, in, {modAt(0, m)}), expected);
    }
}

TEST(Modulation, TheStateKeepsNoOffset) {
    Rig modulated(kBase), plain(kBase);
    const Stereo in = clicksOverNoise(1024);
    render(modulated, in,
           {modAt(0, mod(kAmount, 10)), modAt(0, mod(kFrequency, 300)), modAt(0, mod(kMix, -5))});
    render(plain, in, {});
    EXPECT_EQ(modulated.dorv->saveState(), plain.dorv->saveState());
}

}  // namespace
}  // namespace dorvtest
