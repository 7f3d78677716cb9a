// The preset folder on Windows: "KIT_PRESETS", else "APPDATA", else the
// temporary folder, each read as wide text.
#include "kit/presets/preset_library.h"
#include "settings/test_product.h"
#include "windows/wide_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using settingstest::Product;
using windowstest::Environment;
using windowstest::TempFolder;

TEST(WindowsPresetFolder, ResolvedFromTheEnvironmentInOrder) {
    const std::wstring tmp = fs::temp_directory_path().wstring();
    struct Case {
        const wchar_t *presets, *appData, *tmp;
        std::string vendor;
        fs::path expected;
    };
    const Case cases[] = {
        {L"C:\\p", L"C:\\a", tmp.c_str(), "Tolvo", L"C:\\p\\io.tvq.dorv"},
        {nullptr, L"C:\\a", tmp.c_str(), "Tolvo", L"C:\\a\\Tolvo\\io.tvq.dorv"},
        {L"", L"C:\\a", tmp.c_str(), "vrm", L"C:\\a\\vrm\\kit\\io.tvq.dorv"},
        {nullptr, L"C:\\\u017f\u4e2d", tmp.c_str(), "Tolvo",
         L"C:\\\u017f\u4e2d\\Tolvo\\io.tvq.dorv"},
        {nullptr, nullptr, tmp.c_str(), "Tolvo", fs::path(tmp) / L"Tolvo\\io.tvq.dorv"},
        {nullptr, nullptr, L"C:\\no\\such\\folder", "Tolvo", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        Environment env{{L"KIT_PRESETS", c.presets}, {L"APPDATA", c.appData}, {L"TMP", c.tmp}};
        EXPECT_EQ(
            kit::resolvePresetFolder(kit::presetVendorLabel(c.vendor), "io.tvq.dorv").wstring(),
            c.expected.wstring());
    }
}

TEST(WindowsPresetFolder, WithoutAnyFolderNothingIsListedOrSaved) {
    Environment env{{L"KIT_PRESETS", nullptr}, {L"APPDATA", nullptr}, {L"TMP", L"C:\\no\\such"}};
    kithost::Host host;
    Product product(host.clap());
    EXPECT_TRUE(product.presets().folder().empty());
    EXPECT_EQ(product.presetNames(), (std::vector<std::string>{"Bright", "Dark"}));
    EXPECT_FALSE(product.savePreset("Mine"));
    EXPECT_TRUE(product.loadPreset("Dark"));
}

// A user preset and the favourites land in APPDATA\Tolvo\<plug-in id>, also
// when the folder's name lies outside the active code page, and load back.
TEST(WindowsPresetFolder, UserPresetLandsInAppDataUnderWideNames) {
    TempFolder appData;
    Environment env{{L"KIT_PRESETS", nullptr}, {L"APPDATA", appData.path().c_str()}};
    const fs::path folder = appData.path() / L"Tolvo" / L"io.tvq.dorv";

    kit::PresetLibrary library(kit::presetVendorLabel("Tolvo"), "io.tvq.dorv");
    EXPECT_EQ(library.folder(), folder);
    ASSERT_TRUE(library.writeUserPreset(" Mine? ", "kit-state 1\n"));
    library.setFavourite("Mine", true);
    EXPECT_TRUE(fs::is_regular_file(folder / L"Mine.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder / L"favourites.list"));
    // Replacing an existing file works too (rename over it).
    ASSERT_TRUE(library.writeUserPreset("Mine", "kit-state 1\nnew\n"));
    EXPECT_EQ(library.readUserPreset("Mine"), "kit-state 1\nnew\n");

    // Files named outside printable ASCII stand for no preset.
    std::ofstream(folder / L"\u4e2d.txt") << "kit-state 1\n";
    kit::PresetLibrary again(kit::presetVendorLabel("Tolvo"), "io.tvq.dorv");
    EXPECT_EQ(again.userPresetNames(), std::vector<std::string>{"Mine"});
    EXPECT_TRUE(again.isFavourite("Mine"));

    // The plug-in saves its own presets there as well (its id as sub-folder).
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.savePreset("Other"));
    EXPECT_TRUE(fs::is_regular_file(appData.path() / L"Tolvo" /
                                    settingstest::productDescriptor()->id / L"Other.txt"));
}

}  // namespace
