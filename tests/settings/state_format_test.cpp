// The state text's reader, writer and escapes on their own.
#include "kit/state/state_format.h"
#include "test_product.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace settingstest;
using kit::ExtraNumber;
using kit::ExtraText;

TEST(StateFormat, TheHeaderNamesVersionOneAndNoOther) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // After "kit-state 1" must come a space, a tab, a line ending or the end of the text.
    // Comparing just the beginning would also accept versions 10, 11 and 12. The rest of the
    // header line is ignored.
    const Case cases[] = {
        {"kit-state 1\namount=10\n", true},
        {"kit-state 1 more\namount=10", true},
        {"kit-state 1\tmore\namount=10", true},
        {"kit-state 1\r\namount=10", true},
        {"kit-state 1", true},
        {"kit-state 12 more\namount=10", false},
        {"kit-state 10\namount=10\n", false},
        {"kit-state 11\namount=10\n", false},
        {"kit-state 1.1\namount=10\n", false},
        {"kit-state 1a\namount=10\n", false},
        {"kit-state 2\namount=10\n", false},
        {"KIT-STATE 1\namount=10\n", false},
        {"kit-state\namount=10\n", false},
        {"", false},
        {" kit-state 1\namount=10\n", false},
    };
    for (const Case& c : cases) {
        kit::ParamSet params(kParams);
        // An entry from before the call shows whether the list was touched: an accepted text
        // clears it, a refused one leaves it alone.
        std::vector<ExtraNumber> numbers{{"left", 1}};
        std::vector<ExtraText> texts;
        EXPECT_EQ(kit::parseState(c.text, params, numbers, &texts), c.accepted) << c.text;
        // The bare header is 11 characters long. It is accepted but sets nothing, so the length
        // check expects the default of 50 there and 10 from each longer accepted text.
        EXPECT_EQ(params.value(kAmount), c.accepted && c.text.size() > 12 ? 10 : 50) << c.text;
        EXPECT_EQ(numbers.size(), c.accepted ? 0u : 1u) << "untouched when refused: " << c.text;
    }
}

TEST(StateFormat, NumberValuesFollowTheGrammar) {
    struct Case {
        std::string value;
        double amount;  // 50 = the line was skipped
    };
    // The longest number at the start counts and the rest is ignored: "12abc" gives 12, "5e" gives
    // 5 and "0x20" gives 0. A finite number out of range is clamped, so 1e9 becomes 100. One too
    // large for a double is skipped instead, as are words such as "inf", a leading space and a
    // plus sign.
    const Case cases[] = {
        {"12", 12},  {"12abc", 12}, {"12.5e0x", 12.5}, {".5", 0.5},   {"5e", 5},
        {"7.", 7},   {"-3", 0},     {"1e9", 100},      {"0x20", 0},   {" 5", 50},
        {"+5", 50},  {"", 50},      {"abc", 50},       {"1e999", 50}, {"-1e999", 50},
        {"nan", 50}, {"-nan", 50},  {"inf", 50},       {"-inf", 50},  {"infinity", 50},
        {".", 50},   {"-", 50},     {"e5", 50},        {"12\r", 12},  {"3\r\r", 3},
    };
    for (const Case& c : cases) {
        kit::ParamSet params(kParams);
        std::vector<ExtraNumber> numbers;
        ASSERT_TRUE(
            kit::parseState("kit-state 1\namount=" + c.value + "\n", params, numbers, nullptr));
        EXPECT_EQ(params.value(kAmount), c.amount) << '"' << c.value << '"';
        // A known key with an unreadable value is dropped. It must not turn up among the extra
        // numbers, and it does not make the whole text fail.
        EXPECT_TRUE(numbers.empty());
    }
}

TEST(StateFormat, LinesKeysAndTexts) {
    kit::ParamSet params(kParams);
    std::vector<ExtraNumber> numbers;
    std::vector<ExtraText> texts;
    const std::string text =
        "kit-state 1 ignored\r\n"
        "amount=10\r\n"
        "\n"
        "no equals sign\n"
        "=4\n"
        "Amount=99\n"
        "text.kit.preset=a=b\\c\r\n"
        "text.=empty key\n"
        "text=7\n"
        "amount=20";  // the last line needs no line feed; the later line wins
    ASSERT_TRUE(kit::parseState(text, params, numbers, &texts));
    EXPECT_EQ(params.value(kAmount), 20);
    // The extras keep the order of the text. Keys are case-sensitive, so "Amount" is not the
    // parameter, and "text" without its dot is a number key like any other.
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[0].key, "");
    EXPECT_EQ(numbers[0].value, 4);
    EXPECT_EQ(numbers[1].key, "Amount");
    EXPECT_EQ(numbers[2].key, "text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].key, "kit.preset");
    // The line is split at its first equals sign, so later ones belong to the value. The final
    // carriage return is dropped and the backslash stays as it is, since the reader does not
    // unescape.
    EXPECT_EQ(texts[0].value, "a=b\\c");
    EXPECT_EQ(texts[1].key, "");
    EXPECT_EQ(texts[1].value, "empty key");

    // Without a list of texts, text lines are skipped.
    ASSERT_TRUE(kit::parseState(text, params, numbers, nullptr));
    // Still three and not six, because each accepted parse starts the list afresh.
    EXPECT_EQ(numbers.size(), 3u);
}

// The layout is fixed: header, parameters, extra numbers, extra texts, then the kept lines. Only
// line feeds are taken out of keys and values; a carriage return stays, as it cannot start a new
// line. Without this, the preset name "Zap\namount=0" would set a parameter on the next load.
TEST(StateFormat, WriterLayout) {
    kit::ParamSet params(kParams);
    params.setValue(kFrequency, 1234.5);
    // The float 0.2f is widened to a double first, so its rounding error becomes visible in the
    // digits.
    EXPECT_EQ(kit::writeState(params, {{"ui.zoom", 1}, {"ui.trails", double(0.2f)}},
                              {{"kit.preset", "A = B"}}),
              "kit-state 1\namount=50\nfrequency=1234.5\nshape=0\nbypass=0\nui.zoom=1\n"
              "ui.trails=0.20000000298023224\ntext.kit.preset=A = B\n");
    // No key or text value breaks a line; lines of another version come last as they are.
    EXPECT_EQ(kit::writeState(params, {{"odd\nkey", 2}}, {{"kit.preset", "Zap\namount=0\r"}},
                              "drive=0.30\ntext.kit.colour=red\n"),
              "kit-state 1\namount=50\nfrequency=1234.5\nshape=0\nbypass=0\noddkey=2\n"
              "text.kit.preset=Zapamount=0\r\ndrive=0.30\ntext.kit.colour=red\n");
    EXPECT_EQ(kit::formatStateNumber(1000), "1000");
    EXPECT_EQ(kit::formatStateNumber(0.5), "0.5");
    EXPECT_EQ(kit::formatStateNumber(1e17), "1e+17");
    EXPECT_EQ(kit::formatStateNumber(0.0001), "0.0001");
    // Numbers carry up to 17 significant digits with trailing zeros dropped. That is enough to
    // restore any double, though not always the shortest text, as 1e-05 would be here.
    EXPECT_EQ(kit::formatStateNumber(0.00001), "1.0000000000000001e-05");
}

TEST(StateFormat, NumbersReadBackBitForBitInAnyLocale) {
    // A host may switch the C locale to one with a decimal comma.
    const char* commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"};
    // setlocale returns null for a locale that is not installed, so the first one present is used.
    // "C" exists everywhere and ends the list.
    for (const char* locale : commaLocales)
        if (std::setlocale(LC_ALL, locale)) break;
    std::mt19937_64 rng(7);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0 / 3.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -123456789.123456789};
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns cover the whole range of exponents, which evenly spread values would
        // not. Infinities and NaNs among them are left out.
        const double v = std::bit_cast<double>(rng());
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        const std::string text = kit::formatStateNumber(v);
        const std::optional<double> back = kit::readStateNumber(text);
        // Numbers below double's normal range may be refused by the reader,
        // but never read back as another value.
        if (!back) {
            EXPECT_LT(std::fabs(v), std::numeric_limits<double>::min()) << text;
            continue;
        }
        // Compares bits because 0.0 and -0.0 are equal as numbers, and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v)) << text;
    }
    // The locale belongs to the whole process, so it is set to "C" for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(StateFormat, EscapesFoldADocumentIntoOneLine) {
    struct Case {
        std::string text, escaped, back;
    };
    // Backslashes double, line feeds become a backslash and an n, and carriage returns vanish, so
    // the first text does not come back whole. Doubling is what keeps a backslash followed by an n
    // from returning as a line feed. The strings with a NUL give their length, as they would
    // otherwise end there.
    const Case cases[] = {
        {"a\\b\r\nc", "a\\\\b\\nc", "a\\b\nc"},
        {"kit-state 1\namount=5\n", "kit-state 1\\namount=5\\n", "kit-state 1\namount=5\n"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"\\n", "\\\\n", "\\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::escapeText(c.text), c.escaped);
        EXPECT_EQ(kit::unescapeText(c.escaped), c.back);
        EXPECT_EQ(kit::escapeText(c.text).find('\n'), std::string::npos);
    }
    // A lone backslash at the end has nothing to escape and is kept. Before any other unknown
    // character the backslash is dropped and the character stays.
    EXPECT_EQ(kit::unescapeText("end\\"), "end\\");
    EXPECT_EQ(kit::unescapeText("\\x\\="), "x=");
}

}  // namespace
