// dorv-view run as a user runs it, under the test's X server: the sound it
// plays and the preset it loads reach the editor's picture, and its mistakes
// are one line each.
#include "sound_files.h"
#include "temp_folder.h"
#include "tool_run.h"
#include "ui/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rendertest::fileBytes;
using rendertest::ToolRun;

class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("CLAP_PATH", fs::path(DORV_CLAP_PATH).parent_path().c_str(), 1);
#ifdef __SANITIZE_ADDRESS__
        // The viewer unloads the plug-in, and with it Mesa's driver, before it
        // exits: the driver's few leaked bytes then have no module name that a
        // suppression could match.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
        drums_ = folder_.path("drums.wav");
        ASSERT_TRUE(rendertest::writeSound(
            drums_, rendertest::drumHits(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000)));
    }
    static ToolRun view(const std::vector<std::string>& args) {
        return rendertest::runTool(DORV_VIEW_PATH, args);
    }
    // The picture after 20 frames of `args`.
    std::string shot(const std::string& name, std::vector<std::string> args) const {
        const std::string png = folder_.path(name);
        args.insert(args.end(), {"--frames", "20", "--shot", png});
        const ToolRun run = view(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return png;
    }

    rendertest::TempFolder folder_;
    std::string drums_;
};

TEST_F(Viewer, PlaysAFileThroughAPresetTheSameWayEachTime) {
    const std::string silent = shot("silent.png", {"--preset", "Laser"});
    const std::string played = shot("played.png", {"--preset", "Laser", "--play", drums_});
    const std::string again = shot("again.png", {"--preset", "Laser", "--play", drums_});

    const uitest::Image a = uitest::readPng(silent), b = uitest::readPng(played);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    size_t changed = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) changed += a.rgba[i] != b.rgba[i];
    EXPECT_GT(changed, a.rgba.size() / 4 / 50) << "the sound hardly shows";
    EXPECT_EQ(fileBytes(played), fileBytes(again));
}

TEST_F(Viewer, SaysWhatItLoadedAndRefusesMistakesInOneLine) {
    const ToolRun version = view({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "dorv-view " DORV_VERSION "\n");

    const ToolRun verbose = view({"--verbose", "--frames", "1", "--shot", folder_.path("v.png")});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(verbose.err, "dorv-view: loaded " + fs::path(DORV_CLAP_PATH).parent_path().string() +
                               "/dorv.clap\n");

    folder_.write("noise.txt", "not a sound");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--preset", "No Such Preset"}, "unknown preset \"No Such Preset\""},
        {{"--play", folder_.path("missing.wav")}, "missing.wav"},
        {{"--play", folder_.path("noise.txt")}, "noise.txt"},
        {{"--plugin", folder_.path("missing.clap")}, "missing.clap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = view(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("dorv-view: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
