// Dorv's presets on Windows, through the built DLL and its "clap.preset-load":
// the user's presets in APPDATA\Tolvo\io.tvq.dorv, and preset files named by
// UTF-8 paths, both under folder names outside the active code page.
#include "clap_extras.h"
#include "support/dorv.h"
#include "windows/wide_folders.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool load(const dorvtest::Dorv& dorv, uint32_t kind, const char* location, const char* key) {
    const auto* ext = dorv->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    return ext && ext->from_location(dorv->plugin(), kind, location, key);
}

TEST(WindowsDorvPresets, UserPresetsComeFromAppData) {
    windowstest::TempFolder appData;
    windowstest::Environment env{{L"KIT_PRESETS", nullptr}, {L"APPDATA", appData.path().c_str()}};
    const fs::path folder = appData.path() / L"Tolvo" / L"io.tvq.dorv";
    fs::create_directories(folder);
    std::ofstream(folder / L"Mine.txt", std::ios::binary) << "kit-state 1\namount=12\n";

    dorvtest::Dorv dorv;
    ASSERT_TRUE(load(dorv, KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Mine"));
    EXPECT_EQ(dorv->paramValue(0), 12);
    EXPECT_FALSE(load(dorv, KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Other"));
}

TEST(WindowsDorvPresets, PresetFilesAreNamedInUtf8) {
    windowstest::TempFolder folder;
    const fs::path file = folder.path() / L"Zap \u4e2d.txt";
    std::ofstream(file, std::ios::binary) << "kit-state 1\namount=33\n";

    dorvtest::Dorv dorv;
    ASSERT_TRUE(load(dorv, KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE, utf8(file).c_str(), nullptr));
    EXPECT_EQ(dorv->paramValue(0), 33);
}

}  // namespace
