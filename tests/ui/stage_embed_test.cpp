// The stage in Dorv's embedded editor while our host plays a click train
// through the plug-in, the editor's timer ticking between blocks as a DAW's
// would: the spectrum, the curve and a sweep per hit show in the frames.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "png.h"
#include "support/dorv.h"
#include "x11_fixture.h"

#include <clap/ext/gui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <vector>

namespace uitest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlock = 800;  // one editor frame of audio at 48 kHz

using testsupport::Env;

fs::path frameFile(const fs::path& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return dir / name;
}

// Pixels of the stage's inner rectangle at 1000 x 600 with a red channel of at least `level`.
int litPixels(const Image& image, int level) {
    int n = 0;
    for (int y = 90; y < 90 + 286; ++y)
        for (int x = 24; x < 24 + 952; ++x) n += image.at(x, y)[0] >= level;
    return n;
}

// Quiet noise through the plug-in for `ticks` editor ticks, a block of audio
// before each, with a click on it at each of `clicks`; `before(tick)` runs
// ahead of each block.
void playNoise(dorvtest::Dorv& dorv, int ticks, std::initializer_list<int> clicks,
               const std::function<void(int)>& before = {}) {
    std::minstd_rand random(7);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};
    for (int tick = 0; tick < ticks; ++tick) {
        for (uint32_t i = 0; i < kBlock; ++i) left[i] = right[i] = noise(random);
        if (std::find(clicks.begin(), clicks.end(), tick) != clicks.end())
            left[100] = right[100] = 0.8f;
        if (before) before(tick);
        EXPECT_EQ(dorv->process(ins, outs, kBlock), CLAP_PROCESS_CONTINUE);
        dorv->fireTimers();
    }
}

TEST(StageEmbedding, ClicksThroughThePlugInShowTheSpectrumTheCurveAndASweepPerHit) {
    HostWindow host;
    const fs::path dir = fs::temp_directory_path() / ("dorv-stage-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Env frames("KIT_SHOT_FRAMES", dir.string());

    dorvtest::Dorv dorv;
    ASSERT_TRUE(dorv->activate(48000.0, 1, kBlock));
    ASSERT_TRUE(dorv->startProcessing());
    const clap_plugin_gui* gui = dorv->guiExt();
    ASSERT_TRUE(gui && dorv->guiCreate(CLAP_WINDOW_API_X11, false));
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = host.window;
    ASSERT_TRUE(gui->set_parent(dorv->plugin(), &parent));
    pinGlDriver();

    // Quiet noise throughout, a click on it at ticks 10 and 40.
    constexpr int kIdleTick = 9, kLastTick = 48;
    playNoise(dorv, kLastTick + 1, {10, 40});
    const int drawn = [&] {
        int n = 0;
        while (fs::exists(frameFile(dir, n + 1))) ++n;
        return n;
    }();
    dorv->guiDestroy();
    ASSERT_GE(drawn, kLastTick + 1);
    EXPECT_EQ(xErrors(), 0);

    // Frame capture draws one frame per tick; the first at the first tick.
    const Image idle = readPng(frameFile(dir, kIdleTick + 1).string());
    const Image sweep = readPng(frameFile(dir, kLastTick + 1).string());
    ASSERT_EQ(sweep.width, 1000);
    ASSERT_EQ(sweep.height, 600);
    ASSERT_EQ(idle.width, 1000);
    // Before the first click: the curve and the spectrum of the noise light the stage.
    EXPECT_GT(litPixels(idle, 40), 2000);
    EXPECT_GT(litPixels(idle, 200), 500);
    // A sweep adds its bright comet along the curve.
    EXPECT_GT(litPixels(sweep, 200), litPixels(idle, 200) + 200);
    fs::remove_all(dir);
}

// Plays quiet noise with a click at ticks 5 and 20 through the plug-in at
// `zoom`, the host loading a setting of another name at tick 12, every tick's
// frame kept in a folder of its own; returns the frames.
std::vector<Image> playClicks(double zoom, bool plainFrames) {
    HostWindow host(2000, 1200);
    const fs::path dir = testsupport::scratchFolder("dorv-stage", plainFrames ? "plain" : "area");
    Env frames("KIT_SHOT_FRAMES", dir.string());
    std::optional<Env> plain;
    if (plainFrames) plain.emplace("KIT_PLAIN_FRAMES", "1");
    dorvtest::Dorv dorv;
    EXPECT_TRUE(dorv->loadState(dorvtest::stateWithZoom(dorv, zoom)));
    EXPECT_TRUE(dorv->activate(48000.0, 1, kBlock) && dorv->startProcessing());
    const clap_plugin_gui* gui = dorv->guiExt();
    if (!gui || !dorv->guiCreate(CLAP_WINDOW_API_X11, false)) return {};
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = host.window;
    EXPECT_TRUE(gui->set_parent(dorv->plugin(), &parent));
    pinGlDriver();

    constexpr int kTicks = 32;
    playNoise(dorv, kTicks, {5, 20}, [&](int tick) {
        // A setting the host loads changes what the editor shows, not a value.
        if (tick == 12) {
            EXPECT_TRUE(dorv->loadState(dorvtest::stateWithPresetName(dorv, "Elsewhere")));
        }
    });
    dorv->guiDestroy();
    std::vector<Image> shots;
    for (int frame = 1; fs::exists(frameFile(dir, frame)); ++frame)
        shots.push_back(readPng(frameFile(dir, frame).string()));
    EXPECT_GE(shots.size(), size_t(kTicks)) << zoom;
    return shots;
}

// While only the stage moves, a frame redraws only the stage, and copies its
// trails instead of drawing them where it can: the picture must not tell.
// At zoom 1.25 the stage lies between pixels and is drawn in full.
TEST(StageEmbedding, FramesThatRedrawOnlyTheStageEqualPlainFrames) {
    for (double zoom : {1.0, 1.25, 2.0}) {
        const std::vector<Image> area = playClicks(zoom, false);
        const std::vector<Image> plain = playClicks(zoom, true);
        ASSERT_EQ(area.size(), plain.size()) << zoom;
        for (size_t i = 0; i < area.size(); ++i) {
            ASSERT_EQ(area[i].width, plain[i].width);
            ASSERT_EQ(area[i].height, plain[i].height);
            size_t differing = 0;
            for (size_t b = 0; b < area[i].rgba.size(); ++b)
                differing += area[i].rgba[b] != plain[i].rgba[b];
            EXPECT_EQ(differing, 0u) << "zoom " << zoom << ", frame " << i + 1;
        }
    }
    EXPECT_EQ(xErrors(), 0);
}

}  // namespace
}  // namespace uitest
