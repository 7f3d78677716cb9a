// The parameter table, value texts and text values through "clap.params".
#include "support/dorv.h"

#include <clap/events.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using dorvtest::Dorv;

// Drives a new plug-in instance through the host-side wrapper and compares the parameter table,
// the value texts, the parsed texts and the values set by events with fixed expectations. The
// enumerators count from 0 in table order, and the tests use these numbers both as parameter ids
// and as table positions, so they must stay in the order of the rows. Each test makes its own
// Dorv, so a value set in one cannot reach another. Conversions are called directly, while host
// values arrive as an event list through flush and are then read back.
enum : clap_id { Amount, Frequency, Pinch, Direction, HitsOnly, Sensitivity, Mix, Delta };

TEST(Params, TableAsTheHostSeesIt) {
    Dorv dorv;
    struct Row {
        const char* name;
        double min, max, def;
        uint32_t flags;
    };
    const uint32_t automatable = CLAP_PARAM_IS_AUTOMATABLE;
    const uint32_t stepped = automatable | CLAP_PARAM_IS_STEPPED;
    const uint32_t continuous = automatable | CLAP_PARAM_IS_MODULATABLE;
    const Row rows[] = {
        {"Amount", 0, 100, 50, continuous}, {"Frequency", 20, 12000, 1000, continuous},
        {"Pinch", 0, 100, 50, continuous},  {"Direction", 0, 1, 0, stepped | CLAP_PARAM_IS_ENUM},
        {"Hits Only", 0, 1, 0, stepped},    {"Sensitivity", 0, 100, 50, continuous},
        {"Mix", 0, 100, 100, continuous},   {"Delta", 0, 1, 0, stepped},
    };
    ASSERT_EQ(dorv->paramCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        auto info = dorv->paramInfo(i);
        ASSERT_TRUE(info);
        // Id and index must agree, because the paramValue check below passes the same counter as
        // an id.
        EXPECT_EQ(info->id, i);
        EXPECT_STREQ(info->name, rows[i].name);
        EXPECT_STREQ(info->module, "");
        EXPECT_EQ(info->min_value, rows[i].min) << rows[i].name;
        EXPECT_EQ(info->max_value, rows[i].max) << rows[i].name;
        EXPECT_EQ(info->default_value, rows[i].def) << rows[i].name;
        EXPECT_EQ(info->flags, rows[i].flags) << rows[i].name;
        EXPECT_EQ(info->cookie, nullptr);
        EXPECT_EQ(dorv->paramValue(i), rows[i].def);
    }
    EXPECT_FALSE(dorv->paramInfo(8));
    EXPECT_FALSE(dorv->paramValue(8));
    // The largest clap_id is CLAP_INVALID_ID, which must be refused like the first unused id, 8.
    EXPECT_FALSE(dorv->paramValue(0xFFFFFFFF));
}

TEST(Params, ValueToText) {
    Dorv dorv;
    // Rounding comes before the choice of unit: 999.6 becomes 1000 and reads "1.00 kHz", while
    // 999.4 stays below it as "999 Hz". Out-of-range values are limited first, so Frequency 5
    // reads "20 Hz".
    struct Case {
        clap_id id;
        double value;
        const char* text;
    } cases[] = {
        {Frequency, 1000, "1.00 kHz"},   {Frequency, 20, "20 Hz"},
        {Frequency, 12000, "12.00 kHz"}, {Frequency, 999.6, "1.00 kHz"},
        {Frequency, 999.4, "999 Hz"},    {Frequency, 5, "20 Hz"},
        {Amount, 49.6, "50 %"},          {Amount, 0, "0 %"},
        {Amount, 250, "100 %"},          {Direction, 0.6, "Up"},
        {Direction, 0, "Down"},          {HitsOnly, 1, "On"},
        {HitsOnly, 0.4, "Off"},          {Delta, 0.5, "On"},  // rounds half away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(dorv->valueToText(c.id, c.value), c.text) << c.id << " " << c.value;

    // Cut to the buffer and terminated.
    EXPECT_EQ(dorv->valueToText(Frequency, 1000, 4), "1.0");
    // With a capacity of 0 there is no room even for the terminator, so the call must fail and
    // leave this marker byte alone.
    char unused[1] = {'x'};
    EXPECT_FALSE(dorv->paramsExt()->value_to_text(dorv->plugin(), Frequency, 1000, unused, 0));
    EXPECT_EQ(unused[0], 'x');
    EXPECT_FALSE(dorv->valueToText(8, 1));
}

TEST(Params, TextToValue) {
    Dorv dorv;
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Finite numbers are limited to the range, so "-6db" gives 0, but "1e999" overflows and is
    // refused, not turned into 100. The stepped parameters differ: Direction rounds "0.6" to 1,
    // HitsOnly refuses "0.7".
    struct Case {
        clap_id id;
        const char* text;
        double value;  // NaN: refused
    } cases[] = {
        {Frequency, "2.5 kHz", 2500},  {Frequency, "2.5khz", 2500},
        {Frequency, "50000", 12000},   {Frequency, "1", 20},
        {Frequency, "abc", none},      {Frequency, "", none},
        {Frequency, "   ", none},      {Direction, "up", 1},
        {Direction, " UP ", 1},        {Direction, "1", 1},
        {Direction, "Down", 0},        {Direction, "0.6", 1},
        {Direction, "sideways", none}, {HitsOnly, "ON", 1},
        {HitsOnly, "off", 0},          {HitsOnly, "0", 0},
        {HitsOnly, "yes", none},       {HitsOnly, "0.7", none},
        {Amount, "40%", 40},           {Amount, "-6db", 0},
        {Amount, "+12.5", 12.5},       {Amount, "1e1", 10},
        {Amount, "1e999", none},       {Amount, "nan", none},
        {Amount, "-nan", none},        {Amount, "inf", none},
        {Amount, "-infinity", none},   {Amount, "+-3", none},
    };
    for (const Case& c : cases) {
        std::optional<double> v = dorv->textToValue(c.id, c.text);
        // NaN compares unequal even to itself, so refusals need a branch of their own.
        if (std::isnan(c.value))
            EXPECT_FALSE(v) << c.text << " gave " << v.value_or(0);
        else
            EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_FALSE(dorv->textToValue(8, "1"));
}

TEST(Params, HostValuesAreClampedAndNonFiniteRefused) {
    Dorv dorv;
    kithost::InputEventList in;
    kithost::OutputEventList out;
    in.paramValue(0, Amount, 250);
    in.paramValue(0, Direction, 0.6);
    // A non-finite value must leave the old one in place: Frequency stays at 1000, and infinity
    // does not push Pinch to its maximum of 100.
    in.paramValue(0, Frequency, std::numeric_limits<double>::quiet_NaN());
    in.paramValue(0, Pinch, std::numeric_limits<double>::infinity());
    in.paramValue(0, 99, 1);  // no such parameter: ignored
    ASSERT_TRUE(dorv->flush(in, out));
    EXPECT_EQ(dorv->paramValue(Amount), 100);
    EXPECT_EQ(dorv->paramValue(Direction), 1);
    EXPECT_EQ(dorv->paramValue(Frequency), 1000);
    EXPECT_EQ(dorv->paramValue(Pinch), 50);
}

}  // namespace
