// build/dorv.vst3 through our VST3 host: buses, parameters and their texts,
// state, and processing that matches the CLAP plug-in bit for bit.
#include "host/vst3_host.h"

#include "clap_extras.h"

#include "host/event_list.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "kit/state/text_limits.h"
#include "support/dorv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using vst3host::ComponentHandler;
using vst3host::HostContext;
using vst3host::Module;
using vst3host::Owned;
using vst3host::ParamChanges;
using vst3host::Plugin;

using dorvtest::kAmount;
using dorvtest::kDelta;
using dorvtest::kDirection;
using dorvtest::kFrequency;
using dorvtest::kHitsOnly;
using dorvtest::kMix;
using dorvtest::kPinch;
using dorvtest::kSensitivity;

// One loaded module with one plug-in instance. A failed step leaves `plugin` null and records a
// failure without ending the test, so a test asserts `dorv.plugin` before it goes through `->`,
// which checks nothing itself. The plug-in is handed raw pointers to `context` and `handler`, so
// both are declared before it and outlive it.
struct Dorv {
    std::unique_ptr<Module> module;
    Owned<HostContext> context{new HostContext};
    Owned<ComponentHandler> handler{new ComponentHandler};
    std::unique_ptr<Plugin> plugin;

    Dorv() {
        std::string error;
        // gtest's ASSERT macros return from the function and cannot be used in a constructor,
        // hence ADD_FAILURE here and an early return that leaves `plugin` null.
        module = Module::open(DORV_VST3_PATH, &error);
        if (!module) {
            ADD_FAILURE() << error;
            return;
        }
        plugin =
            Plugin::create(*module, vst3host::kDorvClassId, context.object, handler.object, &error);
        if (!plugin) ADD_FAILURE() << error;
    }
    // The plug-in has to go while its module is still loaded and the host objects still exist. A
    // reset in the destructor's body runs before any member is destroyed, so this holds whatever
    // order the members are declared in.
    ~Dorv() { plugin.reset(); }
    Plugin* operator->() const { return plugin.get(); }
};

// The CLAP plug-in itself, for comparisons.
struct Clap {
    // The instance needs both the library and the host, so it is declared last and reset first.
    std::unique_ptr<kithost::PluginLibrary> library;
    kithost::Host host;
    std::unique_ptr<kithost::Instance> instance;

    Clap() {
        std::string error;
        library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
        // If the library did not open, `instance` stays null and `error` still holds the reason,
        // so the one check below reports a failure of either step.
        if (library) instance = kithost::Instance::open(*library, host, "io.tvq.dorv", &error);
        if (!instance) ADD_FAILURE() << error;
    }
    ~Clap() { instance.reset(); }
};

// A few drum-like hits over a quiet noise bed.
std::vector<float> testSignal(size_t frames, uint32_t seed) {
    // The generator is seeded by the caller: the same seed gives the same signal again, and
    // different seeds give channels whose noise differs while their hits fall together.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i) {
        x[i] = noise(random);
        // A hit starts every 6000 frames, which is 125 ms at 48 kHz, and the first one starts at
        // frame 0, so even a short block holds an attack.
        const size_t sinceHit = i % 6000;
        // The decay constant is 300 frames, so at frame 2000 the hit is down to 0.8 * exp(-6.67),
        // about 0.001. That is far below the 0.05 noise bed, so cutting it off there makes no
        // audible step.
        if (sinceHit < 2000)
            x[i] += 0.8f * std::exp(-float(sinceHit) / 300.0f) *
                    std::sin(2.0f * 3.14159265f * 90.0f * float(sinceHit) / 48000.0f);
    }
    return x;
}

TEST(Vst3Dorv, OneStereoMainBusEachWay) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    const auto& c = dorv->comp();
    EXPECT_EQ(c.get_bus_count(dorv->component(), V3_AUDIO, V3_INPUT), 1);
    EXPECT_EQ(c.get_bus_count(dorv->component(), V3_AUDIO, V3_OUTPUT), 1);
    // The plug-in has no event input: it takes no notes.
    EXPECT_EQ(c.get_bus_count(dorv->component(), V3_EVENT, V3_INPUT), 0);
    for (int32_t direction : {V3_INPUT, V3_OUTPUT}) {
        v3_bus_info info{};
        ASSERT_EQ(c.get_bus_info(dorv->component(), V3_AUDIO, direction, 0, &info), V3_OK);
        EXPECT_EQ(info.channel_count, 2);
        EXPECT_EQ(info.bus_type, V3_MAIN);
        EXPECT_EQ(info.flags, uint32_t(V3_DEFAULT_ACTIVE));
        EXPECT_EQ(vst3host::utf8(info.bus_name, 128), direction == V3_INPUT ? "Input" : "Output");
        // Index 1 is the first one past the single bus and must be refused, for inputs and outputs
        // alike.
        EXPECT_NE(c.get_bus_info(dorv->component(), V3_AUDIO, direction, 1, &info), V3_OK);
        v3_speaker_arrangement arrangement = 0;
        ASSERT_EQ(dorv->proc().get_bus_arrangement(dorv->processor(), direction, 0, &arrangement),
                  V3_OK);
        EXPECT_EQ(arrangement, v3_speaker_arrangement(V3_SPEAKER_L | V3_SPEAKER_R));
    }
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R, mono = V3_SPEAKER_M;
    const auto& p = dorv->proc();
    EXPECT_EQ(p.set_bus_arrangements(dorv->processor(), &stereo, 1, &stereo, 1), V3_OK);
    // Stereo is the one layout accepted here. Mono is refused, and so is the right layout with a
    // missing output bus: the counts matter as well as the arrangements.
    EXPECT_NE(p.set_bus_arrangements(dorv->processor(), &mono, 1, &mono, 1), V3_OK);
    EXPECT_NE(p.set_bus_arrangements(dorv->processor(), &stereo, 1, &stereo, 0), V3_OK);
    EXPECT_EQ(p.can_process_sample_size(dorv->processor(), V3_SAMPLE_32), V3_OK);
    EXPECT_EQ(p.can_process_sample_size(dorv->processor(), V3_SAMPLE_64), V3_OK);
    // In VST3 the two sample sizes are 0 and 1, so 2 is the first unknown one.
    EXPECT_NE(p.can_process_sample_size(dorv->processor(), 2), V3_OK);
    EXPECT_EQ(p.get_latency_samples(dorv->processor()), 0u);
}

// The tail is the CLAP plug-in's for the same setting and rate: before the
// host sets up processing for the plug-in's default rate, then for the host's.
TEST(Vst3Dorv, TailSamplesAreTheClapPluginsBeforeAndOnceActive) {
    Dorv dorv;
    Clap clap;
    ASSERT_TRUE(dorv.plugin && clap.instance);
    auto* clapTail = clap.instance->extension<kit_clap_plugin_tail>(KIT_CLAP_EXT_TAIL);
    ASSERT_TRUE(clapTail);
    // Nothing has been set or activated on either side yet, so both must answer for the default
    // settings at their default rate.
    const uint32_t first = dorv->proc().get_tail_samples(dorv->processor());
    EXPECT_GT(first, 0u);
    EXPECT_EQ(first, clapTail->get(clap.instance->plugin()));
    const auto& c = dorv->ctrl();
    // These values are set while the plug-in is inactive and no block follows, so the tail read at
    // the end shows that they count without any processing.
    ASSERT_EQ(c.set_parameter_normalised(dorv->controller(), kFrequency, 0.2), V3_OK);
    ASSERT_EQ(c.set_parameter_normalised(dorv->controller(), kAmount, 1.0), V3_OK);
    ASSERT_TRUE(dorv->start(44100.0, 512));
    kithost::InputEventList in;
    // CLAP events carry plain values where VST3 carries 0 to 1. Frequency is converted by the
    // controller: 0.2 becomes 20 * 600^0.2, about 72 Hz. Amount 1.0 is simply 100.
    in.paramValue(0, kFrequency,
                  c.normalised_parameter_to_plain(dorv->controller(), kFrequency, 0.2));
    in.paramValue(0, kAmount, 100);
    kithost::OutputEventList out;
    ASSERT_TRUE(clap.instance->flush(in, out));
    ASSERT_TRUE(clap.instance->activate(44100.0, 1, 512));
    const uint32_t expected = clapTail->get(clap.instance->plugin());
    // The new settings must give a longer tail than the defaults did. Without this, two plug-ins
    // that both kept reporting the first value would pass the comparison below.
    EXPECT_GT(expected, first);
    EXPECT_EQ(dorv->proc().get_tail_samples(dorv->processor()), expected);
}

TEST(Vst3Dorv, ParametersComeFromClapParams) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    struct Expected {
        uint32_t id;
        const char* title;
        const char* units;  // as the value texts show them
        int32_t steps;
        double defaultNormalised;
        bool list;
    };
    // The rows stand in the order of the parameter indices, because the loop below uses one index
    // for both. A parameter that is moved or added has to be moved or added here too. The default
    // of Frequency works out as ln 50 / ln 600, about 0.61.
    const Expected table[] = {
        {kAmount, "Amount", "%", 0, 0.5, false},
        // The knob's position of 1 kHz on its logarithmic scale.
        {kFrequency, "Frequency", "Hz", 0, std::log(1000.0 / 20.0) / std::log(12000.0 / 20.0),
         false},
        {kPinch, "Pinch", "%", 0, 0.5, false},
        {kDirection, "Direction", "", 1, 0.0, true},
        {kHitsOnly, "Hits Only", "", 1, 0.0, false},
        {kSensitivity, "Sensitivity", "%", 0, 0.5, false},
        {kMix, "Mix", "%", 0, 1.0, false},
        {kDelta, "Delta", "", 1, 0.0, false},
    };
    // Indices 0 to 7 are the table's rows and index 8 is the program change, so 9 is the first
    // index that must give no info.
    ASSERT_EQ(dorv->paramCount(), 9);  // and the program change (programs_test.cpp)
    for (int32_t i = 0; i < 8; ++i) {
        auto info = dorv->paramInfo(i);
        ASSERT_TRUE(info);
        const Expected& e = table[i];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(info->param_id, e.id);
        EXPECT_EQ(vst3host::utf8(info->title, 128), e.title);
        EXPECT_EQ(vst3host::utf8(info->short_title, 128), e.title);
        EXPECT_EQ(vst3host::utf8(info->units, 128), e.units);
        EXPECT_EQ(info->step_count, e.steps);
        EXPECT_DOUBLE_EQ(info->default_normalised_value, e.defaultNormalised);
        EXPECT_TRUE(info->flags & V3_PARAM_CAN_AUTOMATE);
        // Direction, Hits Only and Delta all have one step, but Direction alone is marked as a
        // list: the step count does not decide the flag.
        EXPECT_EQ((info->flags & V3_PARAM_IS_LIST) != 0, e.list);
        EXPECT_DOUBLE_EQ(dorv->value(e.id), e.defaultNormalised);
    }
    EXPECT_FALSE(dorv->paramInfo(9));
    EXPECT_FALSE(dorv->paramInfo(-1));
}

TEST(Vst3Dorv, NormalisedValuesFollowTheKnobsScale) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    const auto& c = dorv->ctrl();
    auto* ctrl = dorv->controller();
    struct Case {
        uint32_t id;
        double normalised, plain;
    };
    // Halfway on the logarithmic scale is the geometric mean of the ends: 20 * sqrt(600), about
    // 490 Hz. A stepped parameter goes to the nearer step, so 0.4 gives 0 and 0.6 gives 1. Values
    // outside 0 to 1 are clamped, and NaN gives the lower end instead of spreading.
    const Case cases[] = {
        {kAmount, 0.25, 25.0},     {kFrequency, 0.5, 20.0 * std::sqrt(600.0)},
        {kFrequency, 0.0, 20.0},   {kFrequency, 1.0, 12000.0},
        {kDirection, 0.4, 0.0},    {kDirection, 0.6, 1.0},
        {kMix, 1.5, 100.0},        {kMix, -0.5, 0.0},
        {kMix, std::nan(""), 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.id << " " << k.normalised);
        EXPECT_DOUBLE_EQ(c.normalised_parameter_to_plain(ctrl, k.id, k.normalised), k.plain);
    }
    EXPECT_DOUBLE_EQ(c.plain_parameter_to_normalised(ctrl, kAmount, 75.0), 0.75);
    EXPECT_DOUBLE_EQ(c.plain_parameter_to_normalised(ctrl, kFrequency, 12000.0), 1.0);
    // 5 Hz lies below the range, and its logarithm would give a negative position: it is clamped
    // to 0.
    EXPECT_DOUBLE_EQ(c.plain_parameter_to_normalised(ctrl, kFrequency, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(c.plain_parameter_to_normalised(ctrl, kFrequency, 1000.0),
                     std::log(50.0) / std::log(600.0));

    // What a host sets reads back exactly, inactive or processing; plain
    // values survive the way through 0..1.
    for (bool active : {false, true}) {
        // The second pass activates the same instance but processes no block, so a value has to
        // read back while it may still be waiting for the audio side.
        if (active) {
            ASSERT_TRUE(dorv->start());
        }
        for (uint32_t id : {kAmount, kFrequency, kPinch, kSensitivity, kMix}) {
            for (double v : {0.0, 0.1, 1.0 / 3.0, 0.5, 0.7071, 0.999999, 1.0}) {
                ASSERT_EQ(c.set_parameter_normalised(ctrl, id, v), V3_OK);
                // The comparison is exact on purpose. A value such as 1/3 can lose its last bits
                // on the way to Hz and back, so a readback computed from the plain value could
                // miss by a little.
                EXPECT_EQ(dorv->value(id), v) << id << " " << v << " active " << active;
            }
        }
    }
    for (double plain : {20.0, 55.5, 1000.0, 4321.0, 12000.0}) {
        const double t = c.plain_parameter_to_normalised(ctrl, kFrequency, plain);
        // The tolerance is relative, about 45 times the precision of a double: for 1000 Hz it
        // allows an error of 1e-11 Hz, enough for the rounding of a logarithm and its inverse.
        EXPECT_NEAR(c.normalised_parameter_to_plain(ctrl, kFrequency, t), plain, plain * 1e-14);
    }
}

TEST(Vst3Dorv, ValueTextsAreThePluginsOwn) {
    Dorv dorv;
    Clap clap;
    ASSERT_TRUE(dorv.plugin && clap.instance);
    struct Case {
        uint32_t id;
        double plain;
    };
    for (const Case& k : {Case{kAmount, 37.0}, Case{kFrequency, 1000.0}, Case{kFrequency, 440.0},
                          Case{kDirection, 1.0}, Case{kHitsOnly, 0.0}, Case{kMix, 100.0}}) {
        // The CLAP plug-in supplies the expected text, so a change of format there needs no change
        // here as long as both faces share it.
        auto expected = clap.instance->valueToText(k.id, k.plain, 128);
        ASSERT_TRUE(expected);
        const double normalised =
            dorv->ctrl().plain_parameter_to_normalised(dorv->controller(), k.id, k.plain);
        auto text = dorv->text(k.id, normalised);
        ASSERT_TRUE(text) << k.id;
        EXPECT_EQ(*text, *expected);
        // And back: the text reads as the same value.
        auto back = dorv->fromText(k.id, *text);
        ASSERT_TRUE(back) << *text;
        auto plainBack = clap.instance->textToValue(k.id, *expected);
        ASSERT_TRUE(plainBack);
        // The text may hold a rounded value, so the result is compared with what CLAP reads from
        // the same text and not with `k.plain`.
        EXPECT_DOUBLE_EQ(*back, dorv->ctrl().plain_parameter_to_normalised(dorv->controller(), k.id,
                                                                           *plainBack));
    }
    // Text that is no number gives no value, and an unknown id (99) gives neither text nor value.
    EXPECT_FALSE(dorv->fromText(kAmount, "loud"));
    EXPECT_FALSE(dorv->text(99, 0.5));
    EXPECT_FALSE(dorv->fromText(99, "1"));
}

TEST(Vst3Dorv, StateIsTheClapStateAndRoundTrips) {
    // These are normalised values. Pinch is left out on purpose, so that its default can be
    // checked after loading.
    const std::pair<uint32_t, double> settings[] = {
        {kAmount, 0.9}, {kFrequency, 0.3}, {kDirection, 1.0}, {kHitsOnly, 1.0}, {kMix, 0.4}};
    std::vector<uint8_t> saved;
    {
        Dorv dorv;
        ASSERT_TRUE(dorv.plugin);
        for (auto [id, v] : settings)
            ASSERT_EQ(dorv->ctrl().set_parameter_normalised(dorv->controller(), id, v), V3_OK);
        // No block has been processed, so the state must already hold values that were set while
        // the plug-in was inactive.
        saved = dorv->saveState();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(std::string(saved.begin(), saved.begin() + 11), "kit-state 1");

        // The same values through CLAP give the same bytes.
        Clap clap;
        ASSERT_TRUE(clap.instance);
        kithost::InputEventList in;
        for (auto [id, v] : settings)
            in.paramValue(0, id,
                          dorv->ctrl().normalised_parameter_to_plain(dorv->controller(), id, v));
        kithost::OutputEventList out;
        ASSERT_TRUE(clap.instance->flush(in, out));
        // The comparison is byte for byte, so a project state can move between the two formats. It
        // also needs the values converted for CLAP to come out identical to the last bit, since
        // they are written into the text.
        EXPECT_EQ(clap.instance->saveState(), saved);
    }
    // Each pass loads into a new instance, so the values can only come from the state, and the
    // result must not depend on the chunk size given.
    for (int32_t chunk : {INT32_MAX, 3}) {
        Dorv dorv;
        ASSERT_TRUE(dorv.plugin);
        ASSERT_EQ(dorv->loadState(saved, chunk), V3_OK);
        // The state holds plain values, so a normalised one comes back through a conversion and
        // may differ in its last bits. The bytes saved again below must still be identical.
        for (auto [id, v] : settings) EXPECT_NEAR(dorv->value(id), v, 1e-12) << id;
        EXPECT_EQ(dorv->value(kPinch), 0.5);
        EXPECT_EQ(dorv->saveState(), saved);
    }
}

TEST(Vst3Dorv, StateOfAnotherVersionOrTooLongIsRefused) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    const std::vector<uint8_t> untouched = dorv->saveState();
    std::string longest = "kit-state 1\namount=3\n";
    // The padding follows a newline and so forms a line of its own that the reader has to skip.
    // The text is now exactly as long as the limit allows, and one more character makes it too
    // long.
    longest.resize(kit::kMaxStateTextBytes, '#');
    // "kit-state 11" starts with the accepted header "kit-state 1", so the whole header line has
    // to be compared and not just its beginning.
    const std::string refused[] = {longest + "#", "kit-state 11\namount=3\n"};
    for (const std::string& text : refused) {
        EXPECT_EQ(dorv->loadState({text.begin(), text.end()}, 65536), V3_FALSE)
            << text.substr(0, 14);
        EXPECT_EQ(dorv->saveState(), untouched);
    }
    // The limit itself is still accepted. All three texts hold the same amount=3, so the two
    // refusals came from the length and the header, not from the setting.
    ASSERT_EQ(dorv->loadState({longest.begin(), longest.end()}, 65536), V3_OK);
    EXPECT_NEAR(dorv->value(kAmount), 0.03, 1e-12);
}

// A host's generic editor or a validator sets values through the controller
// while the plug-in runs: they read back as given, the next block uses them
// and the state holds them; a state loaded before that block replaces them.
TEST(Vst3Dorv, ControllerValuesSetWhileProcessingReachThePluginAndItsState) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    ASSERT_TRUE(dorv->start(48000.0, 512));
    const std::vector<float> inL = testSignal(512, 5), inR = testSignal(512, 6);
    std::vector<float> outL, outR;
    ASSERT_EQ(dorv->processStereo(inL, inR, outL, outR), V3_OK);
    // The default settings must change the signal. Otherwise the equality checked below for Amount
    // 0 would prove nothing.
    ASSERT_NE(outL, inL);

    const std::pair<uint32_t, double> settings[] = {{kAmount, 0.0}, {kFrequency, 0.37}};
    const auto& c = dorv->ctrl();
    for (auto [id, v] : settings) {
        ASSERT_EQ(c.set_parameter_normalised(dorv->controller(), id, v), V3_OK);
        EXPECT_EQ(dorv->value(id), v) << id;
    }
    // Amount 0: the next block passes the input unchanged.
    ASSERT_EQ(dorv->processStereo(inL, inR, outL, outR), V3_OK);
    // Exact equality over the whole block means that Amount 0 counts from the first sample, with
    // no fade from the earlier setting.
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    // The block has taken the values over, and the readback must still be the number the host
    // gave, not one converted back from the plug-in's scale.
    for (auto [id, v] : settings) EXPECT_EQ(dorv->value(id), v) << id;

    Clap clap;
    ASSERT_TRUE(clap.instance);
    kithost::InputEventList in;
    for (auto [id, v] : settings)
        in.paramValue(0, id, c.normalised_parameter_to_plain(dorv->controller(), id, v));
    kithost::OutputEventList out;
    ASSERT_TRUE(clap.instance->flush(in, out));
    const std::vector<uint8_t> state = dorv->saveState();
    EXPECT_EQ(clap.instance->saveState(), state);

    // A value set, then a state loaded before the next block: the state counts.
    ASSERT_EQ(c.set_parameter_normalised(dorv->controller(), kAmount, 0.9), V3_OK);
    // The 0.9 set just above has met no block yet. It must be dropped here: if it stayed pending,
    // the next block would apply it over the restored 0.
    ASSERT_EQ(dorv->loadState(state), V3_OK);
    ASSERT_EQ(dorv->processStereo(inL, inR, outL, outR), V3_OK);
    EXPECT_EQ(dorv->value(kAmount), 0.0);
    EXPECT_EQ(dorv->saveState(), state);
}

// A host sets every parameter, saves, sets them again and restores what it
// saved (as a validator does, and a host undoing to a saved project): the
// restored values read back at once, the state holds the values first set,
// and nothing set before the restore reaches the plug-in after it. The
// stepped parameters are set twice to values that land on the same step, so
// a readback of what was given last cannot pass for the restored value.
TEST(Vst3Dorv, ARestoredStateReadsBackAtOnceAndNoEarlierValueOutlivesIt) {
    struct Setting {
        uint32_t id;
        double first, second;
    };
    // For Direction, 0.3 and 0.4 both become step 0, so the restored value reads 0.0. A readback
    // of 0.4 would be the number given last, and 0.3 the number given first.
    const Setting settings[] = {
        {kAmount, 0.3, 0.8},    {kFrequency, 0.25, 0.9}, {kPinch, 0.6, 0.1},
        {kDirection, 0.3, 0.4}, {kHitsOnly, 0.35, 0.2},  {kSensitivity, 0.7, 0.2},
        {kMix, 0.45, 1.0},      {kDelta, 0.3, 0.45},
    };
    // The modes differ in what is still pending at the restore. In ActiveIdle no block runs before
    // it, so both rounds of values may be waiting. In Processing a block follows each round and
    // takes it over.
    enum class Mode { Inactive, ActiveIdle, Processing };
    for (Mode mode : {Mode::Inactive, Mode::ActiveIdle, Mode::Processing}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        Dorv dorv;
        ASSERT_TRUE(dorv.plugin);
        const auto& c = dorv->ctrl();
        auto* ctrl = dorv->controller();
        const std::vector<float> in(256, 0.0f);
        std::vector<float> outL, outR;
        const auto processIfRunning = [&] {
            if (mode == Mode::Processing) {
                ASSERT_EQ(dorv->processStereo(in, in, outL, outR), V3_OK);
            }
        };
        if (mode != Mode::Inactive) {
            ASSERT_TRUE(dorv->start(48000.0, 256));
        }

        for (const Setting& s : settings)
            ASSERT_EQ(c.set_parameter_normalised(ctrl, s.id, s.first), V3_OK);
        processIfRunning();
        const std::vector<uint8_t> saved = dorv->saveState();
        for (const Setting& s : settings)
            ASSERT_EQ(c.set_parameter_normalised(ctrl, s.id, s.second), V3_OK);
        processIfRunning();
        ASSERT_EQ(dorv->loadState(saved), V3_OK);

        // What the first values became in the plug-in, on its own scale.
        const auto restored = [&](const Setting& s) {
            // The trip to plain and back applies the rounding to steps: Direction 0.3 becomes 0
            // and then 0.0, while Amount 0.3 becomes 30 and then 0.3 again.
            return c.plain_parameter_to_normalised(
                ctrl, s.id, c.normalised_parameter_to_plain(ctrl, s.id, s.first));
        };
        // This is read before any further block, so the restored values must show without the
        // audio side's help.
        for (const Setting& s : settings)
            EXPECT_NEAR(dorv->value(s.id), restored(s), 1e-9) << "param " << s.id;
        if (mode == Mode::Inactive) {
            ASSERT_TRUE(dorv->start(48000.0, 256));
        }
        // An earlier value that was still queued would be applied by this block. Reading the
        // values and the state again afterwards shows that none was.
        ASSERT_EQ(dorv->processStereo(in, in, outL, outR), V3_OK);
        for (const Setting& s : settings)
            EXPECT_NEAR(dorv->value(s.id), restored(s), 1e-9) << "param " << s.id << " processed";
        EXPECT_EQ(dorv->saveState(), saved);
    }
}

TEST(Vst3Dorv, MalformedStateIsRefusedAndChangesNothing) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    ASSERT_EQ(dorv->ctrl().set_parameter_normalised(dorv->controller(), kAmount, 0.2), V3_OK);
    // The second line would be a valid setting under a proper header. Amount must stay at 0.2 and
    // not become 0.99, so the header has to be checked before any line is applied.
    const std::string junk = "not a state\namount=99\n";
    EXPECT_NE(dorv->loadState(std::vector<uint8_t>(junk.begin(), junk.end())), V3_OK);
    EXPECT_NE(dorv->loadState({}), V3_OK);
    EXPECT_DOUBLE_EQ(dorv->value(kAmount), 0.2);
    EXPECT_NE(dorv->comp().set_state(dorv->component(), nullptr), V3_OK);
}

// Process blocks of `blockSize` through both faces with the same parameter
// changes; `changes` holds {block, offset, id, normalised}.
struct Change {
    // Counted from 0; the offset is in samples from the start of that block.
    size_t block;
    int32_t offset;
    uint32_t id;
    // Given to the VST3 side as it is, and converted to a plain value for the CLAP side.
    double normalised;
};

// `Sample` is float or double, and its size picks the sample size that the VST3 side is set up
// with. The signal is made as float in both cases, and widening it to double is exact.
template <class Sample>
void expectSameAsClap(const std::vector<Change>& changes, size_t blocks, size_t blockSize) {
    Dorv dorv;
    Clap clap;
    ASSERT_TRUE(dorv.plugin && clap.instance);
    const int32_t sampleSize = sizeof(Sample) == 8 ? V3_SAMPLE_64 : V3_SAMPLE_32;
    ASSERT_TRUE(dorv->start(48000.0, int32_t(blockSize), V3_REALTIME, sampleSize));
    ASSERT_TRUE(clap.instance->activate(48000.0, 1, uint32_t(blockSize)));
    ASSERT_TRUE(clap.instance->startProcessing());

    // The channels have different seeds, so a face that swapped left and right would not match.
    const std::vector<float> left = testSignal(blocks * blockSize, 1);
    const std::vector<float> right = testSignal(blocks * blockSize, 2);
    for (size_t b = 0; b < blocks; ++b) {
        std::vector<Sample> inL(left.begin() + b * blockSize, left.begin() + (b + 1) * blockSize);
        std::vector<Sample> inR(right.begin() + b * blockSize, right.begin() + (b + 1) * blockSize);
        Owned<ParamChanges> vstChanges(new ParamChanges);
        kithost::InputEventList clapEvents;
        for (const Change& c : changes) {
            if (c.block != b) continue;
            vstChanges->add(c.id, c.offset, c.normalised);
            clapEvents.paramValue(
                uint32_t(c.offset), c.id,
                dorv->ctrl().normalised_parameter_to_plain(dorv->controller(), c.id, c.normalised));
        }
        // CLAP wants events in time order, while `changes` may list the changes of a block in any
        // order.
        clapEvents.sortByTime();
        std::vector<Sample> vstL(blockSize), vstR(blockSize), clapL(blockSize), clapR(blockSize);
        Sample* in[] = {inL.data(), inR.data()};
        Sample* vstOut[] = {vstL.data(), vstR.data()};
        Sample* clapOut[] = {clapL.data(), clapR.data()};
        ASSERT_EQ(dorv->process(std::span<Sample* const>(in), vstOut, int32_t(blockSize),
                                vstChanges.object),
                  V3_OK);
        clap.instance->process(std::span<Sample* const>(in), clapOut, uint32_t(blockSize),
                               &clapEvents);
        // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 count as different. The
        // test stops at the first block that differs, since the state carried on from there would
        // make later ones differ too.
        ASSERT_EQ(std::memcmp(vstL.data(), clapL.data(), blockSize * sizeof(Sample)), 0)
            << "block " << b;
        ASSERT_EQ(std::memcmp(vstR.data(), clapR.data(), blockSize * sizeof(Sample)), 0)
            << "block " << b;
    }
}

TEST(Vst3Dorv, ProcessingMatchesTheClapPluginWithChangesAtTheirOffsets) {
    // The offsets include both ends of a 512-sample block, 0 and 511, and two changes at the same
    // sample. The last change is in block 4, so blocks 5 to 7 check that both sides stay equal
    // afterwards.
    const std::vector<Change> changes = {{0, 100, kAmount, 1.0},      {0, 100, kFrequency, 0.1},
                                         {1, 0, kPinch, 0.8},         {1, 300, kDirection, 1.0},
                                         {2, 511, kMix, 0.5},         {3, 17, kHitsOnly, 1.0},
                                         {3, 200, kSensitivity, 0.9}, {4, 250, kDelta, 1.0}};
    expectSameAsClap<float>(changes, 8, 512);
    expectSameAsClap<double>(changes, 8, 512);
}

// An output channel that is all zeros is flagged silent, in either sample size.
TEST(Vst3Dorv, SilentOutputChannelsAreFlagged) {
    for (int32_t sampleSize : {V3_SAMPLE_32, V3_SAMPLE_64}) {
        SCOPED_TRACE(sampleSize);
        Dorv dorv;
        ASSERT_TRUE(dorv.plugin);
        ASSERT_TRUE(dorv->start(48000.0, 256, V3_REALTIME, sampleSize));
        const std::vector<float> hits = testSignal(256, 9), silence(256, 0.0f);
        struct Case {
            const std::vector<float>& left;
            const std::vector<float>& right;
            uint64_t silent;
        };
        // Bit 0 stands for the left channel and bit 1 for the right: 3 is both and 2 is the right
        // one alone. The order matters, because one instance runs through all the cases: silence
        // is flagged at first, but not after the hits.
        for (const Case& c : {Case{silence, silence, 3}, Case{hits, silence, 2},
                              Case{hits, hits, 0}, Case{silence, silence, 0}}) {
            std::vector<double> wideL(c.left.begin(), c.left.end());
            std::vector<double> wideR(c.right.begin(), c.right.end()), wideOutL(256), wideOutR(256);
            std::vector<float> outL, outR;
            double* in[] = {wideL.data(), wideR.data()};
            double* out[] = {wideOutL.data(), wideOutR.data()};
            ASSERT_EQ(sampleSize == V3_SAMPLE_64
                          ? dorv->process(std::span<double* const>(in), out, 256)
                          : dorv->processStereo(c.left, c.right, outL, outR),
                      V3_OK);
            // The last case: silence in, the chain still ringing out.
            EXPECT_EQ(dorv->outputSilence(), c.silent);
        }
    }
}

TEST(Vst3Dorv, AmountZeroPassesTheInputUnchanged) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    ASSERT_TRUE(dorv->start(48000.0, 1024));
    Owned<ParamChanges> changes(new ParamChanges);
    // The change is sent with the first block alone, at its first sample. The later blocks get no
    // list and must keep the value.
    changes->add(kAmount, 0, 0.0);
    const std::vector<float> inL = testSignal(1024, 3), inR = testSignal(1024, 4);
    std::vector<float> outL, outR;
    for (int block = 0; block < 4; ++block) {
        ASSERT_EQ(dorv->processStereo(inL, inR, outL, outR, block == 0 ? changes.object : nullptr),
                  V3_OK);
        EXPECT_EQ(outL, inL);
        EXPECT_EQ(outR, inR);
    }
}

TEST(Vst3Dorv, ParameterOnlyCallsApplyTheirValues) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    ASSERT_TRUE(dorv->start());
    Owned<ParamChanges> changes(new ParamChanges);
    changes->add(kPinch, 0, 0.25);
    // A call with no channels and no frames is how a VST3 host delivers parameter changes when it
    // has no audio to process.
    ASSERT_EQ(dorv->process(std::span<float* const>{}, {}, 0, changes.object), V3_OK);
    EXPECT_DOUBLE_EQ(dorv->value(kPinch), 0.25);
    // Host automation is no edit of the plug-in's own: the handler hears nothing.
    EXPECT_TRUE(dorv.handler->calls().empty());
}

TEST(Vst3Dorv, ProcessNeedsActivationAndAKnownSampleSize) {
    Dorv dorv;
    ASSERT_TRUE(dorv.plugin);
    std::vector<float> inL(64, 0.5f), inR(64, 0.5f), outL, outR;
    // The buffers are fine here; the call is refused because the plug-in has not been started.
    EXPECT_NE(dorv->processStereo(inL, inR, outL, outR), V3_OK);
    v3_process_setup setup{V3_REALTIME, 3, 64, 48000.0};
    EXPECT_NE(dorv->proc().setup_processing(dorv->processor(), &setup), V3_OK);
    ASSERT_TRUE(dorv->start(48000.0, 64));
    v3_process_data data{};
    // The rest of `data` is zero, so it has no buses and no buffers. The unknown size must be
    // refused before anything is read through it.
    data.symbolic_sample_size = 3;
    data.nframes = 64;
    EXPECT_NE(dorv->proc().process(dorv->processor(), &data), V3_OK);
    // None of the refused calls may leave the plug-in unusable: a proper block still works.
    EXPECT_EQ(dorv->processStereo(inL, inR, outL, outR), V3_OK);
}

// Hosts load and unload a module many times while scanning; nothing may stay
// behind (the AddressSanitizer build checks with LeakSanitizer).
TEST(Vst3Dorv, LoadingAndUnloadingAHundredTimesLeavesNothingBehind) {
    const std::vector<float> in(256, 0.25f);
    for (int round = 0; round < 100; ++round) {
        // The module is opened anew in each round and closed at its end, so a round covers the
        // whole life of a module.
        Dorv dorv;
        ASSERT_TRUE(dorv.plugin);
        ASSERT_TRUE(dorv->start(44100.0, 256));
        Owned<ParamChanges> changes(new ParamChanges);
        changes->add(kAmount, 10, 0.7);
        std::vector<float> outL, outR;
        ASSERT_EQ(dorv->processStereo(in, in, outL, outR, changes.object), V3_OK);
        ASSERT_FALSE(dorv->saveState().empty());
        // A second instance beside the first, destroyed before it.
        std::string error;
        // This one gets no component handler: a host may create an instance without one. It shares
        // the context, so the count checked below covers both instances.
        auto second = Plugin::create(*dorv.module, vst3host::kDorvClassId, dorv.context.object,
                                     nullptr, &error);
        ASSERT_TRUE(second) << error;
        second.reset();
        dorv.plugin.reset();
        // Everything the plug-in was given, it gave back.
        EXPECT_EQ(dorv.context->refs(), 1u);
        EXPECT_EQ(dorv.handler->refs(), 1u);
    }
}

}  // namespace
