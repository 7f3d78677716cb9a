// The adapter's pure helpers: the class id rule, sub-categories and text.
#include "adapters/vst3/class_id.h"
#include "adapters/vst3/sub_categories.h"
#include "adapters/vst3/utf16.h"

#include <clap/plugin-features.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string hex(const v3_tuid id) {
    std::string out;
    char byte[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", id[i]);
        out += byte;
    }
    return out;
}

// Projects store these: they must never change. On Linux VST3 reads an id's
// sixteen bytes in order.
TEST(Vst3ClassId, IsTheFnv1a128HashOfTheClapId) {
    struct Case {
        const char* clapId;
        const char* classId;
    };
    for (const Case& c : {Case{"io.tvq.dorv", "A00AE0BCA3DB2B358D2D3F6D2A2F74C1"},
                          Case{"", "6C62272E07BB014262B821756295C58D"},  // the offset basis
                          Case{"a", "D228CB696F1A8CAF78912B704E4A8964"}}) {
        v3_tuid id;
        kit::vst3::classIdFor(c.clapId, id);
        EXPECT_EQ(hex(id), c.classId) << c.clapId;
    }
}

// The bytes are those travesty's V3_ID makes of the id's text, as for every
// interface id, so the id reads the same wherever V3_ID lays it out.
TEST(Vst3ClassId, IsLaidOutAsTravestyLaysOutInterfaceIds) {
    const v3_tuid expected = V3_ID(0xA00AE0BC, 0xA3DB2B35, 0x8D2D3F6D, 0x2A2F74C1);
    v3_tuid id;
    kit::vst3::classIdFor("io.tvq.dorv", id);
    EXPECT_EQ(hex(id), hex(expected));
}

TEST(Vst3SubCategories, FollowTheFeatures) {
    struct Case {
        std::vector<const char*> features;
        const char* expected;
    };
    const Case cases[] = {
        {{CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER, CLAP_PLUGIN_FEATURE_STEREO},
         "Fx|Filter"},
        {{CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER}, "Instrument|Synth"},
        {{CLAP_PLUGIN_FEATURE_COMPRESSOR, CLAP_PLUGIN_FEATURE_LIMITER,
          CLAP_PLUGIN_FEATURE_AUDIO_EFFECT},
         "Fx|Dynamics"},
        {{CLAP_PLUGIN_FEATURE_REVERB}, "Fx|Reverb"},
        {{"some-vendor-feature", CLAP_PLUGIN_FEATURE_MONO}, "Fx"},
        {{}, "Fx"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> list = c.features;
        list.push_back(nullptr);
        EXPECT_EQ(kit::vst3::subCategories(list.data()), c.expected);
    }
    EXPECT_EQ(kit::vst3::subCategories(nullptr), "Fx");
}

TEST(Vst3Text, Utf16BothWays) {
    const std::string texts[] = {"Amount", "50 \xC2\xB5s", "\xE2\x80\x93 \xF0\x9F\x8E\xB5 end", ""};
    for (const std::string& text : texts) {
        int16_t utf16[128];
        kit::vst3::toUtf16(text, utf16, 128);
        EXPECT_EQ(kit::vst3::toUtf8(utf16, 128), text);
    }
    int16_t out[8];
    kit::vst3::toUtf16("\xF0\x9F\x8E\xB5", out, 8);
    EXPECT_EQ(uint16_t(out[0]), 0xD83C);  // a surrogate pair
    EXPECT_EQ(uint16_t(out[1]), 0xDFB5);
    EXPECT_EQ(out[2], 0);
}

TEST(Vst3Text, CutsAtWholeCharactersAndMendsBadInput) {
    int16_t small[4];
    // Room for three units: "ab" and not half of the pair.
    kit::vst3::toUtf16("ab\xF0\x9F\x8E\xB5", small, 4);
    EXPECT_EQ(kit::vst3::toUtf8(small, 4), "ab");
    int16_t bad[16];
    kit::vst3::toUtf16(
        "a\xFF"
        "b\xC3",
        bad, 16);
    EXPECT_EQ(kit::vst3::toUtf8(bad, 16),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    const int16_t lone[] = {0x41, int16_t(0xD800), 0x42, 0};
    EXPECT_EQ(kit::vst3::toUtf8(lone, 4),
              "A\xEF\xBF\xBD"
              "B");
    // Unterminated input stops at the capacity.
    const int16_t full[] = {0x41, 0x42, 0x43};
    EXPECT_EQ(kit::vst3::toUtf8(full, 3), "ABC");

    char name[6];
    kit::vst3::copyUtf8("abc\xE2\x80\x93xyz", name, sizeof name);
    EXPECT_STREQ(name, "abc");
    kit::vst3::copyUtf8("abcdefgh", name, sizeof name);
    EXPECT_STREQ(name, "abcde");
}

}  // namespace
