// "clap.preset-load" on the built plug-in: presets by name (factory first,
// then the user's folder) and preset files, and what the host hears of each.
#include "support/dorv.h"
#include "temp_folder.h"

#include "clap_extras.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dorvtest::Dorv;
using rendertest::TempFolder;

constexpr uint32_t kFile = KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE;
constexpr uint32_t kPlugin = KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
constexpr clap_id kAmount = 0;
constexpr clap_id kFrequency = 1;

// The user's presets live in a folder of their own for each test.
class PresetLoad : public ::testing::Test {
  protected:
    // Calls the plug-in's C entry point directly. A missing extension is recorded as a failure
    // besides returning false, so a test that expects a refusal cannot pass just because the
    // extension is absent.
    bool load(uint32_t kind, const char* location, const char* key) {
        const auto* ext = dorv->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
        if (!ext) {
            ADD_FAILURE() << "no preset-load extension";
            return false;
        }
        return ext->from_location(dorv->plugin(), kind, location, key);
    }
    // No test here expects -1, so an unknown id fails the comparison instead of passing as a real
    // value.
    double value(clap_id id) const { return dorv->paramValue(id).value_or(-1); }
    // The preset name the plug-in shows, as its state text holds it.
    std::string presetName() const {
        // Takes the text from behind the key up to the end of its line. With "kit.preset=Mine\n"
        // at offset 0 the key is 11 long and the newline stands at 15, so 15 - 0 - 11 = 4
        // characters remain. A state without the key gives "".
        kithost::MemoryOutStream state;
        EXPECT_TRUE(dorv->saveState(state));
        const std::string text = state.text();
        const std::string key = "kit.preset=";
        const size_t at = text.find(key);
        return at == std::string::npos
                   ? ""
                   : text.substr(at + key.size(), text.find('\n', at) - at - key.size());
    }
    const std::vector<kithost::PresetLoadReport>& reports() const {
        return dorv.host.calls().presetLoads;
    }
    // The file name without ".txt" is the name the preset is loaded by.
    std::string userPreset(const std::string& name, const std::string& text) const {
        return folder.write("presets/io.tvq.dorv/" + name + ".txt", text);
    }

    // The order of these members matters: presets takes its path from folder, and the plug-in is
    // created after both. Destruction runs the other way, so the plug-in goes first and the folder
    // last.
    TempFolder folder;
    rendertest::PresetFolder presets{folder.path("presets")};
    Dorv dorv;
};

TEST_F(PresetLoad, LoadsAFactoryPresetByNameBeforeAUserPresetOfThatName) {
    // The user's file has amount 1 and the factory preset 80, so the amount below tells which of
    // the two was loaded.
    userPreset("Pew Pew", "kit-state 1\namount=1\n");
    ASSERT_TRUE(load(kPlugin, nullptr, "Pew Pew"));
    const double expected[] = {80, 1500, 95, 0, 1, 55, 100, 0};  // amount ... delta
    for (clap_id id = 0; id < 8; ++id) EXPECT_EQ(value(id), expected[id]) << "id " << id;
    EXPECT_EQ(presetName(), "Pew Pew");
    // Comparing the whole vector also proves that one load gives exactly one report, with the kind
    // and key as asked and no location.
    EXPECT_EQ(reports(), (std::vector<kithost::PresetLoadReport>{{kPlugin, {}, "Pew Pew", {}, 0}}));
    EXPECT_TRUE(dorv.host.calls().threadViolations.empty());
}

TEST_F(PresetLoad, LoadsAUserPresetByName) {
    userPreset("Mine", "kit-state 1\namount=12\n");
    ASSERT_TRUE(load(kPlugin, nullptr, "Mine"));
    EXPECT_EQ(value(kAmount), 12);
    EXPECT_EQ(presetName(), "Mine");
}

TEST_F(PresetLoad, LoadsAPresetFile) {
    // The file lies outside the user's preset folder, so only the path can lead to it. The name
    // shown afterwards is the file name without its extension.
    const std::string file =
        folder.write("elsewhere/Wide Zap.txt", "kit-state 1\namount=33\nfrequency=4000\n");
    ASSERT_TRUE(load(kFile, file.c_str(), nullptr));
    EXPECT_EQ(value(kAmount), 33);
    EXPECT_EQ(value(kFrequency), 4000);
    EXPECT_EQ(presetName(), "Wide Zap");
    EXPECT_EQ(reports(), (std::vector<kithost::PresetLoadReport>{{kFile, file, {}, {}, 0}}));
}

TEST_F(PresetLoad, LoadsQuietlyForAHostWithoutTheExtension) {
    dorv.host.disable(kithost::HostExtension::PresetLoad);
    ASSERT_TRUE(load(kPlugin, nullptr, "Laser"));
    // A refused load must leave the earlier preset's name in place, which the next check relies
    // on.
    EXPECT_FALSE(load(kPlugin, nullptr, "No Such Preset"));
    EXPECT_EQ(presetName(), "Laser");
    EXPECT_TRUE(reports().empty());
    // An empty report list alone would also fit a plug-in that never looked for the host's
    // extension, so both ids must appear among its queries.
    const auto& asked = dorv.host.calls().extensionQueries;
    for (const char* id : {KIT_CLAP_EXT_PRESET_LOAD, KIT_CLAP_EXT_PRESET_LOAD_COMPAT})
        EXPECT_NE(std::find(asked.begin(), asked.end(), id), asked.end()) << id;
}

TEST_F(PresetLoad, RefusesWhatIsNoPresetAndChangesNothing) {
    // The same headerless text is tried by name and by path. Its amount of 5 differs from the 50
    // checked below, so a value applied in spite of the refusal would show.
    userPreset("Headless", "amount=5\n");
    const std::string headless = folder.write("headless.txt", "amount=5\n");
    // Over 1 MB: a valid preset with a long tail of unknown lines.
    const std::string huge =
        folder.write("huge.txt", "kit-state 1\namount=5\n" + std::string(1 << 20, '#'));
    const std::string missing = folder.path("missing.txt");
    const std::string dir = folder.path("presets");

    struct Case {
        const char* what;
        uint32_t kind;
        const char* location;
        const char* key;
    };
    // The last case pairs an unknown kind with "Laser", a real factory preset: treating kind 7 as
    // a load by name would succeed and fail the test.
    const Case cases[] = {
        {"unknown name", kPlugin, nullptr, "No Such Preset"},
        {"null name", kPlugin, nullptr, nullptr},
        {"user file without header", kPlugin, nullptr, "Headless"},
        {"file without header", kFile, headless.c_str(), nullptr},
        {"file over 1 MB", kFile, huge.c_str(), nullptr},
        {"missing file", kFile, missing.c_str(), nullptr},
        {"folder", kFile, dir.c_str(), nullptr},
        {"null path", kFile, nullptr, nullptr},
        {"unknown location kind", 7, headless.c_str(), "Laser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, reports from earlier cases would pile up and the count of one below would
        // fail from the second case on.
        dorv.host.clearCalls();
        EXPECT_FALSE(load(c.kind, c.location, c.key));
        // All cases share one plug-in, and none may load, so the amount stays at 50 and the name
        // empty throughout.
        EXPECT_EQ(value(kAmount), 50);
        EXPECT_EQ(presetName(), "");
        // The host hears the refusal, with the location and key it asked for.
        ASSERT_EQ(reports().size(), 1u);
        const kithost::PresetLoadReport& report = reports()[0];
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.location.has_value(), c.location != nullptr);
        EXPECT_EQ(report.loadKey.has_value(), c.key != nullptr);
        // A report without an error text counts as an empty one, so both fail here.
        EXPECT_NE(report.error.value_or(""), "");
    }
}

}  // namespace
