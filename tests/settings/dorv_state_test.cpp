// Dorv's project state through "clap.state" as a host sees it.
#include "kit/state/state_format.h"
#include "kit/state/text_limits.h"
#include "support/dorv.h"

#include <cmath>
#include <random>

namespace {

using dorvtest::Dorv;

// A failed save is reported but the text still comes back, so the caller's comparison shows what
// was written.
std::string save(Dorv& dorv, uint64_t chunk) {
    kithost::MemoryOutStream out(chunk);
    EXPECT_TRUE(dorv->saveState(out));
    return out.text();
}

// Hands back the plug-in's answer unchecked, since several tests expect a refusal.
bool load(Dorv& dorv, const std::string& text, uint64_t chunk) {
    kithost::MemoryInStream in(std::string_view(text), chunk);
    return dorv->loadState(in);
}

// Gives every parameter a random value within its own range, all in one flush. The same seed gives
// the same values, so a failure can be repeated.
void setAll(Dorv& dorv, uint32_t seed) {
    std::mt19937 rng(seed);
    kithost::InputEventList in;
    for (uint32_t i = 0; i < dorv->paramCount(); ++i) {
        const clap_param_info info = *dorv->paramInfo(i);
        in.paramValue(0, info.id,
                      std::uniform_real_distribution<double>(info.min_value, info.max_value)(rng));
    }
    kithost::OutputEventList out;
    ASSERT_TRUE(dorv->flush(in, out));
}

// Bit patterns make the comparison exact: a last digit lost in the saved text shows, and 0 and -0
// differ.
std::vector<uint64_t> valueBits(Dorv& dorv) {
    std::vector<uint64_t> bits;
    for (uint32_t i = 0; i < dorv->paramCount(); ++i)
        bits.push_back(std::bit_cast<uint64_t>(*dorv->paramValue(dorv->paramInfo(i)->id)));
    return bits;
}

// What the untouched plug-in saves.
const std::string kUntouched =
    "kit-state 1\namount=50\nfrequency=1000\npinch=50\ndirection=0\nhits_only=0\n"
    "sensitivity=50\nmix=100\ndelta=0\nui.zoom=1\nui.width=1000\nui.height=600\n";

TEST(DorvState, UntouchedProjectHoldsParametersZoomAndSize) {
    Dorv dorv;
    EXPECT_EQ(save(dorv, kithost::kUnlimited), kUntouched);
}

TEST(DorvState, SaveLoadSaveGivesTheSameBytesInSmallPieces) {
    // The size doubles as the seed, so each round also has other values. 1, 3 and 7 are shorter
    // than the header line, so even that arrives in parts.
    for (uint64_t chunk : {uint64_t(1), uint64_t(3), uint64_t(7), uint64_t(4096)}) {
        Dorv dorv;
        setAll(dorv, uint32_t(chunk));
        const std::string saved = save(dorv, chunk);
        Dorv copy;
        ASSERT_TRUE(load(copy, saved, chunk));
        EXPECT_EQ(valueBits(copy), valueBits(dorv));
        EXPECT_EQ(save(copy, chunk), saved);
    }
}

TEST(DorvState, ProjectWithBothSlotsAndEditorSettingsComesBackWhole) {
    // A project as Dorv writes one: both A/B slots, a preset name, editor settings.
    Dorv source;
    setAll(source, 5);
    std::string other = save(source, kithost::kUnlimited);
    // Cuts the text before the editor settings, leaving the header and the parameters, which is
    // what the other slot holds.
    other = other.substr(0, other.find("ui.zoom"));
    // Compared byte for byte below, so order and number format must be the plug-in's own.
    // 0.69999998807907104 is the float nearest 0.7 written as a double, and "Mine = ours" shows
    // that a value may itself contain an equals sign.
    const std::string project =
        "kit-state 1\namount=12.5\nfrequency=345.5\npinch=1\n"
        "direction=1\nhits_only=1\nsensitivity=0.125\nmix=33.25\ndelta=1\n"
        "ui.zoom=2.25\nui.width=1111\nui.height=666\nui.glow=1\n"
        "ui.trails=0.69999998807907104\nkit.ab=1\n"
        "text.kit.preset=Mine = ours\n"
        "text.kit.other=" +
        kit::escapeText(other) + "\n";
    Dorv dorv;
    ASSERT_TRUE(load(dorv, project, 5));
    const std::string saved = save(dorv, 9);
    EXPECT_EQ(saved, project);
    Dorv copy;
    ASSERT_TRUE(load(copy, saved, 4096));
    EXPECT_EQ(save(copy, 2), project);
}

TEST(DorvState, AnotherVersionIsRefusedAndChangesNothing) {
    // "kit-state 10" and "kit-state 1a" begin with the accepted header, so comparing its first 11
    // characters would not be enough. The entries after the header must leave no trace either.
    for (const char* header : {"kit-state 10", "kit-state 11", "kit-state 1.1", "kit-state 12 x",
                               "kit-state 2", "kit-state 1a"}) {
        Dorv dorv;
        EXPECT_FALSE(load(dorv, std::string(header) + "\namount=3\ntext.kit.preset=P\n", 7))
            << header;
        EXPECT_EQ(save(dorv, kithost::kUnlimited), kUntouched) << header;
    }
    // After the 1 a space with more words, or a carriage return, is accepted.
    for (const char* header : {"kit-state 1", "kit-state 1 written by 1.2", "kit-state 1\r"}) {
        Dorv dorv;
        EXPECT_TRUE(load(dorv, std::string(header) + "\namount=3\n", 7)) << header;
        EXPECT_EQ(*dorv->paramValue(dorvtest::kAmount), 3) << header;
    }
}

// A project saved by a newer version travels through this one and back.
TEST(DorvState, AnotherVersionsEntriesAreWrittenBackAsTheyWere) {
    const std::string project =
        "kit-state 1\namount=12.5\ndrive=0.30\nfrequency=345.5\n"
        "text.kit.colour=deep = red\r\nfuture.mode=fast\nui.zoom=2\n"
        "text.kit.preset=Mine\n=4\nkit.ab=oops\ntext.x=\n";
    Dorv dorv;
    ASSERT_TRUE(load(dorv, project, 5));
    // Unknown entries follow the known ones in their old order and as text: 0.30 does not become
    // 0.3, and an empty key or value survives. The carriage return goes, and so does kit.ab=oops,
    // a known key with a value that cannot be used.
    const std::string tail =
        "drive=0.30\ntext.kit.colour=deep = red\nfuture.mode=fast\n=4\ntext.x=\n";
    const std::string saved = save(dorv, 3);
    EXPECT_EQ(saved,
              "kit-state 1\namount=12.5\nfrequency=345.5\npinch=50\ndirection=0\nhits_only=0\n"
              "sensitivity=50\nmix=100\ndelta=0\nui.zoom=2\nui.width=1000\nui.height=600\n"
              "text.kit.preset=Mine\n" +
                  tail);
    // They stay through changes of the setting and a preset, and come back again.
    kithost::InputEventList in;
    in.paramValue(0, dorvtest::kMix, 40);
    kithost::OutputEventList out;
    ASSERT_TRUE(dorv->flush(in, out));
    const auto* presets = dorv->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    ASSERT_TRUE(presets->from_location(dorv->plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                       nullptr, "Laser"));
    const std::string changed = save(dorv, kithost::kUnlimited);
    // The preset changes the parameters, so just the end is compared: the new name, then the
    // unknown entries untouched.
    EXPECT_TRUE(changed.ends_with("text.kit.preset=Laser\n" + tail)) << changed;
    Dorv copy;
    ASSERT_TRUE(load(copy, changed, 4096));
    EXPECT_EQ(save(copy, 1), changed);
    // The next state loaded replaces them.
    ASSERT_TRUE(load(copy, "kit-state 1\nlater=1\n", 4096));
    // The loaded text names no preset, so Laser stays, while the five older unknown entries give
    // way to the new one.
    EXPECT_TRUE(save(copy, 1).ends_with("text.kit.preset=Laser\nlater=1\n"));
}

// A header and then comment bytes, 64 MiB in all: as good as endless.
struct EndlessStream {
    // The stream points back at this object, so a copy would still count in the original.
    clap_istream clap{this, read};
    uint64_t given = 0;

    static int64_t CLAP_ABI read(const clap_istream* s, void* buffer, uint64_t size) {
        auto* self = static_cast<EndlessStream*>(s->ctx);
        const std::string_view header = "kit-state 1\n";
        auto* bytes = static_cast<char*>(buffer);
        // Shrinks to 0 once all 64 MiB are given, and a read of 0 bytes tells the plug-in that the
        // stream has ended.
        size = std::min<uint64_t>(size, (64 << 20) - self->given);
        for (uint64_t i = 0; i < size; ++i, ++self->given)
            bytes[i] = self->given < header.size() ? header[self->given] : '#';
        return int64_t(size);
    }
};

TEST(DorvState, AStateLongerThanTheLimitIsRefusedUnread) {
    Dorv dorv;
    EndlessStream endless;
    EXPECT_FALSE(dorv->stateExt()->load(dorv->plugin(), &endless.clap));
    // One byte past the limit is enough to tell a text that is too long from one that just fits,
    // so reading must stop there.
    EXPECT_EQ(endless.given, kit::kMaxStateTextBytes + 1);
    EXPECT_EQ(save(dorv, kithost::kUnlimited), kUntouched);

    // The limit itself still loads.
    std::string longest = "kit-state 1\namount=3\n";
    // Pads with comment characters to exactly the limit; the ten bytes added further down then
    // take it over.
    longest.resize(kit::kMaxStateTextBytes, '#');
    EXPECT_TRUE(load(dorv, longest, kithost::kUnlimited));
    EXPECT_EQ(*dorv->paramValue(dorvtest::kAmount), 3);
    EXPECT_FALSE(load(dorv, longest + "\namount=4\n", 4096));
    EXPECT_EQ(*dorv->paramValue(dorvtest::kAmount), 3);
}

TEST(DorvState, APresetNameThatIsNoNameIsNotTaken) {
    struct Case {
        std::string name;
        bool taken;
    };
    // The limit counts bytes and includes its last value. Control characters such as escape and
    // tab spoil a name; UTF-8 and an equals sign do not.
    const Case cases[] = {
        {std::string(kit::kMaxPresetNameBytes, 'n'), true},
        {std::string(kit::kMaxPresetNameBytes + 1, 'n'), false},
        {std::string(3 << 20, 'n'), false},
        {"Zap\x1b[31m", false},
        {"Tab\tbed", false},
        {"Caf\xc3\xa9 = ok", true},
    };
    for (const Case& c : cases) {
        Dorv dorv;
        ASSERT_TRUE(load(dorv, "kit-state 1\ntext.kit.preset=Before\n", 4096));
        // A refused name does not fail the load: amount is still applied and the name from the
        // load before stays.
        ASSERT_TRUE(load(dorv, "kit-state 1\namount=3\ntext.kit.preset=" + c.name + "\n", 4096));
        EXPECT_EQ(*dorv->paramValue(dorvtest::kAmount), 3);
        const std::string saved = save(dorv, kithost::kUnlimited);
        EXPECT_TRUE(saved.ends_with("\ntext.kit.preset=" + (c.taken ? c.name : "Before") + "\n"))
            << c.name.substr(0, 20);
    }
}

TEST(DorvState, HostileStateNeverHurts) {
    std::mt19937 rng(3);
    Dorv dorv;
    setAll(dorv, 1);
    const std::string good = save(dorv, kithost::kUnlimited);
    for (int i = 0; i < 100; ++i) {
        // Lengths run from 0 to 1999, so an empty state can come up too; the 1 added to the piece
        // size below keeps it from being 0.
        std::string noise(rng() % 2000, '\0');
        for (char& c : noise) c = char(rng());
        EXPECT_FALSE(load(dorv, noise, 1 + rng() % 100));
        EXPECT_EQ(save(dorv, kithost::kUnlimited), good) << "a text without header changes nothing";
    }
    // The second text has zero bytes inside, so its length, 54, is given; without it the string
    // would end after "am". The third nests one slot's text in another.
    const std::string hostile[] = {
        "kit-state 1\namount=1e999\nfrequency=-nan\npinch=inf\nmix=\xff\ndirection=7e300\n",
        std::string("kit-state 1\nam\0ount=3\npinch=\0\n\r\n=\\=\\\\\ntext.kit.other=\\", 54),
        "kit-state 1\ntext.kit.other=kit-state 1\\ntext.kit.other=kit-state 1\\\\namount=3\\n\n",
    };
    for (const std::string& text : hostile) {
        Dorv fresh;
        // With a good header the load must succeed, whatever the values are; 1e999, for one, is
        // beyond what a double holds.
        ASSERT_TRUE(load(fresh, text, 3));
        for (uint32_t i = 0; i < fresh->paramCount(); ++i) {
            const clap_param_info info = *fresh->paramInfo(i);
            const double v = *fresh->paramValue(info.id);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, info.min_value);
            EXPECT_LE(v, info.max_value);
        }
        const std::string saved = save(fresh, kithost::kUnlimited);
        Dorv copy;
        ASSERT_TRUE(load(copy, saved, 1));
        // Whatever was made of the bad text has to be a state that loads and saves unchanged.
        EXPECT_EQ(save(copy, kithost::kUnlimited), saved);
    }
}

}  // namespace
