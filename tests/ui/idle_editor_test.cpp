// Dorv's embedded editor while our host keeps audio flowing, its timer ticking
// every 16 ms between blocks as a DAW's would: once the picture has come to
// rest the editor draws nothing, and a change in the input draws at once.
// Frames are counted by the statistics line the editor prints at close.
#include <gtest/gtest.h>

#include "support/dorv.h"
#include "support/scratch.h"
#include "x11_fixture.h"

#include <clap/ext/gui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace uitest {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 768;  // 16 ms of audio: one block per tick

// A sine at the centre of an analysis bin, faded in over 0.1 s: once it is
// fully on, its spectrum is the same in every frame.
struct Input {
    bool sine = false;
    double gain = 0.0;
    double phase = 0.0;
    void fill(std::vector<float>& out) {
        const double step = 2.0 * std::numbers::pi * 48.0 / 2048.0;
        for (float& s : out) {
            gain = sine ? std::min(1.0, gain + 1.0 / (0.1 * kRate)) : 0.0;
            s = float(0.5 * gain * std::sin(phase));
            phase += step;
        }
    }
};

struct Playing {
    int preroll = 0;  // blocks processed before the editor opens
    int quiet = 0;    // ticks of the first input
    int changed = 0;  // ticks after the input turned to a sine
    bool sineFirst = false;
};

// The busiest second's frame count from the statistics line.
int busiestSecond(const std::string& line) {
    int busiest = -1;
    if (std::sscanf(line.c_str(), "   frames: %d in the busiest second", &busiest) != 1) return -1;
    return busiest;
}

// The state `dorv` saves, with Trails Off (stage lines follow the zoom line).
std::vector<uint8_t> withoutTrails(const dorvtest::Dorv& dorv) {
    const auto saved = dorv->saveState();
    std::string text = saved ? std::string(saved->begin(), saved->end()) : "";
    const size_t zoom = text.find("\nui.zoom=");
    if (zoom != std::string::npos)
        text.insert(text.find('\n', zoom + 1) + 1, "ui.glow=0.5\nui.trails=0\n");
    return {text.begin(), text.end()};
}

int framesDrawn(const Playing& run, bool trailsOff) {
    HostWindow host;
    const auto shotFile = testsupport::scratchFolder("dorv-idle", "shot") / "75th.png";
    testsupport::Env shot("KIT_SHOT", shotFile.string());
    dorvtest::Dorv dorv;
    if (trailsOff) {
        EXPECT_TRUE(dorv->loadState(withoutTrails(dorv)));
    }
    EXPECT_TRUE(dorv->activate(kRate, 1, kBlock));
    EXPECT_TRUE(dorv->startProcessing());
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};
    Input input{run.sineFirst};
    auto block = [&] {
        input.fill(left);
        right = left;
        EXPECT_EQ(dorv->process(ins, outs, kBlock), CLAP_PROCESS_CONTINUE);
    };
    for (int i = 0; i < run.preroll; ++i) block();

    const clap_plugin_gui* gui = dorv->guiExt();
    EXPECT_TRUE(gui && dorv->guiCreate(CLAP_WINDOW_API_X11, false));
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = host.window;
    EXPECT_TRUE(gui && gui->set_parent(dorv->plugin(), &parent));
    pinGlDriver();
    auto next = std::chrono::steady_clock::now();
    for (int tick = 0; tick < run.quiet + run.changed; ++tick) {
        if (tick == run.quiet) input.sine = true;
        block();
        dorv->fireTimers();
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }
    testing::internal::CaptureStdout();
    dorv->guiDestroy();
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(xErrors(), 0);
    EXPECT_FALSE(std::filesystem::exists(shotFile));  // the 75th frame never came
    return busiestSecond(line);
}

TEST(IdleEditor, SilenceOrASettledToneDrawsNothing) {
    // Five seconds of input before the editor opens: the detector's hits, if
    // any, are older than a sweep lasts.
    struct Case {
        const char* name;
        Playing run;
        bool trailsOff;
    } cases[] = {
        {"silence", {313, 120, 0, false}, false},
        {"tone", {313, 120, 0, true}, true},
    };
    for (const Case& c : cases) {
        // The first frame, perhaps one more; never one per tick.
        const int frames = framesDrawn(c.run, c.trailsOff);
        EXPECT_GE(frames, 1) << c.name;
        EXPECT_LE(frames, 2) << c.name;
    }
}

TEST(IdleEditor, ANewToneDrawsAtOnce) {
    // Silence for half a second, then a tone: frames come again.
    EXPECT_GE(framesDrawn({313, 30, 60, false}, true), 5);
}

}  // namespace
}  // namespace uitest
