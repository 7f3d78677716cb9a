// build/dorv.lv2 in our lilv host: what the Turtle says against what the CLAP
// plug-in reports, the controls reaching the plug-in, the state round trip
// and instance cycles.
#include "lv2_fixture.h"

#include "support/dorv.h"

#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <cmath>
#include <limits>
#include <string>

namespace lv2test {
namespace {

// A missing node reads as "", so an absent property can be compared with an empty expectation. The
// string is a copy and stays valid after the node is freed.
std::string text(const LilvNode* node) {
    return node ? lilv_node_as_string(node) : "";
}

// A port property as lilv reads it from the bundle, or empty.
std::string portValue(const LilvPort* port, const char* predicate) {
    LilvNode* p = world().uri(predicate);
    // The lookup hands over a new collection, or null when the port lacks the property. The first
    // value is copied out before the collection goes.
    LilvNodes* values = lilv_port_get_value(dorv(), port, p);
    std::string out = values ? text(lilv_nodes_get_first(values)) : "";
    lilv_nodes_free(values);
    lilv_node_free(p);
    return out;
}

bool hasProperty(const LilvPort* port, const char* property) {
    LilvNode* p = world().uri(property);
    const bool has = lilv_port_has_property(dorv(), port, p);
    lilv_node_free(p);
    return has;
}

// One index ties three orders together: row i of the table, CLAP parameter i and LV2 port 4 + i. A
// control added or moved in one of them has to move in the others.
TEST(Lv2Plugin, DescribesEachControlAsTheClapPluginDoes) {
    ASSERT_TRUE(dorv());
    dorvtest::Dorv clap;
    struct Case {
        const char* symbol;
        const char* unit;  // empty: none
        // Null skips the property check for that row.
        const char* property;
    };
    const Case cases[] = {
        {"amount", LV2_UNITS__pc, nullptr},
        {"frequency", LV2_UNITS__hz, "http://lv2plug.in/ns/ext/port-props#logarithmic"},
        {"pinch", LV2_UNITS__pc, nullptr},
        {"direction", "", LV2_CORE__enumeration},
        {"hits_only", "", LV2_CORE__toggled},
        {"sensitivity", LV2_UNITS__pc, nullptr},
        {"mix", LV2_UNITS__pc, nullptr},
        {"delta", "", LV2_CORE__toggled},
    };
    // Four ports come before the controls and one after them: 4 + 8 + 1 = 13.
    ASSERT_EQ(lilv_plugin_get_num_ports(dorv()), 4 + std::size(cases) + 1);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(dorv(), 4 + i);
        EXPECT_EQ(text(lilv_port_get_symbol(dorv(), port)), cases[i].symbol);
        const auto info = clap->paramInfo(i);
        ASSERT_TRUE(info);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // lilv allocates the three nodes for the caller, hence the frees below. The comparison is
        // exact and goes through float, so a bound without an exact float form, such as 0.1, would
        // not equal a double.
        lilv_port_get_range(dorv(), port, &def, &min, &max);
        EXPECT_EQ(lilv_node_as_float(def), info->default_value);
        EXPECT_EQ(lilv_node_as_float(min), info->min_value);
        EXPECT_EQ(lilv_node_as_float(max), info->max_value);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        LilvNode* name = lilv_port_get_name(dorv(), port);
        EXPECT_EQ(text(name), info->name);
        lilv_node_free(name);
        // For rows with an empty unit this asserts that the port declares none, since portValue
        // gives "" then.
        EXPECT_EQ(portValue(port, LV2_UNITS__unit), cases[i].unit);
        if (cases[i].property) {
            EXPECT_TRUE(hasProperty(port, cases[i].property));
        }
    }
    // Port 7 is "direction": row 3 of the table plus the four ports before the controls.
    const LilvPort* direction = lilv_plugin_get_port_by_index(dorv(), 7);
    EXPECT_TRUE(hasProperty(direction, LV2_CORE__integer));
    LilvScalePoints* points = lilv_port_get_scale_points(dorv(), direction);
    std::map<float, std::string> labels;
    LILV_FOREACH(scale_points, it, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, it);
        // Keyed by value, so the order of the points in the bundle does not matter. Value and
        // label belong to the collection and are copied before it is freed.
        labels[lilv_node_as_float(lilv_scale_point_get_value(point))] =
            text(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    EXPECT_EQ(labels, (std::map<float, std::string>{{0.0f, "Down"}, {1.0f, "Up"}}));
}

TEST(Lv2Plugin, ReportsZeroLatencyOnItsLatencyPort) {
    Plugin p(world(), dorv(), kRate, 512);
    ASSERT_TRUE(p.ok());
    // A value the plug-in should not report: reading 0 afterwards shows that run wrote the port.
    p.control("latency") = -1;
    p.activate();
    p.run(64);
    EXPECT_EQ(p.control("latency"), 0.0f);
    p.deactivate();
}

// Each preset takes two routes, its LV2 port values into one instance and its name into the CLAP
// plug-in, and the two saved states must agree on the controls.
TEST(Lv2Plugin, EachFactoryPresetHoldsTheClapPresetsValues) {
    ASSERT_TRUE(dorv());
    LilvNode* presetClass = world().uri(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(dorv(), presetClass);
    lilv_node_free(presetClass);
    int count = 0;
    LILV_FOREACH(nodes, it, presets) {
        const LilvNode* uri = lilv_nodes_get(presets, it);
        // The preset's own data has to be in the world before a state can be built from it.
        lilv_world_load_resource(world().lilv(), uri);
        LilvState* state = lilv_state_new_from_world(world().lilv(), world().map(), uri);
        ASSERT_TRUE(state) << text(uri);
        const std::string name = lilv_state_get_label(state);
        SCOPED_TRACE(name);
        Plugin lv2(world(), dorv(), kRate, 512);
        ASSERT_TRUE(lv2.ok());
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* p, const void* value, uint32_t, uint32_t) {
                static_cast<Plugin*>(p)->control(symbol) = *static_cast<const float*>(value);
            },
            &lv2);
        lilv_state_free(state);
        lv2.activate();
        // Setting a control just writes the port's buffer; the plug-in picks it up in run, so a
        // block comes before the save.
        lv2.run(64);
        lv2.deactivate();
        const auto lv2Text = lv2.saveText();
        ASSERT_TRUE(lv2Text);

        dorvtest::Dorv clap;
        const auto* load = clap->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
        // The LV2 label serves as the CLAP load key, so both must be spelled the same.
        ASSERT_TRUE(load &&
                    load->from_location(clap->plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                        nullptr, name.c_str()));
        const auto clapState = clap->saveState();
        const std::string clapText(clapState->begin(), clapState->end());
        for (const char* key : {"amount", "frequency", "pinch", "direction", "hits_only",
                                "sensitivity", "mix", "delta"})
            EXPECT_EQ(stateValue(*lv2Text, key), stateValue(clapText, key)) << key;
        ++count;
    }
    lilv_nodes_free(presets);
    // Without the count, an empty preset list would pass. It changes with the number of presets in
    // the bundle.
    EXPECT_EQ(count, 15);
}

// All rows run in order on one instance, so a row's expected value can depend on the rows before
// it.
TEST(Lv2Plugin, ControlsReachThePluginClampedAndNonNumbersIgnored) {
    Plugin p(world(), dorv(), kRate, 512);
    ASSERT_TRUE(p.ok());
    p.activate();
    struct Case {
        const char* symbol;
        float port;
        const char* stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The amounts for NaN and both infinities stay at the 30 set by the first row, while finite
    // values clamp: 1e9 to 100, -5 to 0. A direction of 0.6 is stored as 1, and NaN on the
    // untouched mix leaves its 100.
    const Case cases[] = {
        {"amount", 30, "30"},    {"amount", nan, "30"},       {"amount", inf, "30"},
        {"amount", -inf, "30"},  {"amount", 1e9f, "100"},     {"amount", -5, "0"},
        {"frequency", 10, "20"}, {"frequency", 2500, "2500"}, {"direction", 0.6f, "1"},
        {"hits_only", 7, "1"},   {"mix", nan, "100"},
    };
    for (const Case& c : cases) {
        p.control(c.symbol) = c.port;
        p.run(32);
        const auto state = p.saveText();
        ASSERT_TRUE(state);
        EXPECT_EQ(stateValue(*state, c.symbol), c.stored) << c.symbol << " = " << c.port;
    }
    p.deactivate();
}

TEST(Lv2State, RoundTripsTheStateTextBitForBitThroughAHostProject) {
    // A setting the CLAP plug-in saves: odd values, zoom, size, glow, a preset name.
    dorvtest::Dorv clap;
    kithost::InputEventList values;
    values.paramValue(0, 0, 61.123456789012345);
    values.paramValue(0, 1, 1234.5678901234567);
    values.paramValue(0, 4, 1);
    kithost::OutputEventList ignored;
    ASSERT_TRUE(clap->flush(values, ignored));
    const auto zoomed = dorvtest::stateWithZoom(clap, 1.5);
    std::string saved(zoomed.begin(), zoomed.end());
    // The trails value is 0.7f written out as a double, so losing digits would show. The preset
    // name holds an equals sign, which must not be taken for the one after the key.
    saved += "ui.glow=1\nui.trails=0.69999998807907104\ntext.kit.preset=My = Zap\n";
    ASSERT_TRUE(clap->loadState(zoomed));
    // The expectation is what the CLAP plug-in saves after loading the text, not the text itself.
    // The lambda returns a value, so it uses EXPECT, as ASSERT needs a void function.
    const std::string expected = [&] {
        std::vector<uint8_t> bytes(saved.begin(), saved.end());
        EXPECT_TRUE(clap->loadState(bytes));
        const auto s = clap->saveState();
        return std::string(s->begin(), s->end());
    }();

    Plugin a(world(), dorv(), kRate, 512);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(a.restoreText(saved));
    EXPECT_EQ(a.saveText(), expected);
    // The host's controls follow the plug-in (its editor writes them), to
    // float precision; running with them keeps the exact values.
    a.control("amount") = 61.123456789012345f;
    // The nearest float is 1234.56787109375; a plug-in that took the port's value over its own
    // would save that and fail the comparison below.
    a.control("frequency") = 1234.5678901234567f;
    a.control("hits_only") = 1;
    a.activate();
    a.run(64);
    a.deactivate();
    EXPECT_EQ(a.saveText(), expected);
    const std::string project = a.saveProject();
    ASSERT_NE(project.find("#state"), std::string::npos) << project;

    Plugin b(world(), dorv(), kRate, 512);
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(b.restoreProject(project));
    // The project restores the control ports as well as the state text, so the next run sees ports
    // that match the exact values.
    EXPECT_EQ(b.control("frequency"), 1234.5678901234567f);
    b.activate();
    b.run(64);
    b.deactivate();
    EXPECT_EQ(b.saveText(), expected);

    // A property that is no state, another version's or a longer one changes nothing.
    struct Bad {
        std::string text;
        const char* type;
        const char* key;
    };
    std::string tooLong = "kit-state 1\namount=3\n";
    tooLong.resize(16 << 20, '#');  // far past the longest state the plug-in reads
    // Each row carries amount=3 or nothing, so a wrongly accepted text shows in the saved state.
    // "kit-state 11" begins with the valid "kit-state 1", so comparing the header without its line
    // end would let it through.
    const Bad bad[] = {
        {"not a state\namount=3\n", LV2_ATOM__String, "#state"},
        {"kit-state 1\namount=3\n", LV2_ATOM__Path, "#state"},
        {"kit-state 1\namount=3\n", LV2_ATOM__String, "#other"},
        {"", LV2_ATOM__String, "#state"},
        {"kit-state 11\namount=3\n", LV2_ATOM__String, "#state"},
        {tooLong, LV2_ATOM__String, "#state"},
    };
    for (const Bad& b2 : bad) {
        EXPECT_FALSE(b.restoreText(b2.text, b2.type, b2.key))
            << b2.text.substr(0, 20) << " " << b2.key;
        // Compared after each attempt, so a refusal that had already changed something is caught
        // at its own row.
        EXPECT_EQ(b.saveText(), expected);
    }
}

TEST(Lv2Plugin, InstancesComeAndGoCleanly) {
    for (int cycle = 0; cycle < 20; ++cycle) {
        // Without a maximum block length from the host, a long run is split.
        const uint32_t maxBlock = cycle % 4 == 0 ? 0 : 256u << (cycle % 4);
        Plugin p(world(), dorv(), cycle % 2 ? 44100 : 96000, maxBlock);
        ASSERT_TRUE(p.ok());
        // The second pass checks that an instance can be activated again after it was deactivated.
        for (int activation = 0; activation < 2; ++activation) {
            p.activate();
            p.control("amount") = float(cycle * 5);
            p.run(maxBlock ? maxBlock : Plugin::kBufferFrames);
            p.deactivate();
        }
        if (cycle % 3 == 0) {
            EXPECT_TRUE(p.saveText());
        }
    }
}

}  // namespace
}  // namespace lv2test
