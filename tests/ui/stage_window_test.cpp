// The stage's trail layer in a real editor window under X: what the trails
// setting leaves behind, and Freeze holding the picture.
#include <gtest/gtest.h>

#include "png.h"
#include "test_plugin.h"
#include "x11_fixture.h"

#include "kit/ui/stage.h"
#include "kit/ui/window.h"

#include <nanovg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;
using namespace kit::ui;

// Leaves a small white square in the trail layer, 10 units further right each tick.
struct Runner : Trace {
    float x = 20;
    void tick(double) override { x += 10; }
    bool busy() const override { return true; }
    void draw(NVGcontext*, Rect, float) override {}
    void drawTrail(NVGcontext* vg, Rect a, float) override {
        nvgBeginPath(vg);
        nvgRect(vg, a.x + x, a.y + 40, 4, 4);
        nvgFillColor(vg, nvgRGB(255, 255, 255));
        nvgFill(vg);
    }
};

struct StageWindow {
    TestPlugin plugin;
    HostWindow host;
    fs::path dir = fs::temp_directory_path() / ("kit-stage-" + std::to_string(getpid()));
    std::unique_ptr<kit::ui::Window> window;

    explicit StageWindow(float trails) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("KIT_SHOT_FRAMES", dir.c_str(), 1);
        plugin.stageSettings().trails = trails;
        plugin.layout = [this](View& view) {
            auto* stage = view.add(
                std::make_unique<Stage>(view, Rect{0, 100, 400, 100}, plugin.stageSettings()));
            stage->add(std::make_unique<Runner>());
        };
        window = std::make_unique<kit::ui::Window>(plugin, 1.0);
        clap_window parent = {CLAP_WINDOW_API_X11, {}};
        parent.x11 = host.window;
        EXPECT_TRUE(window->setParent(&parent));
    }
    ~StageWindow() {
        window.reset();
        unsetenv("KIT_SHOT_FRAMES");
        fs::remove_all(dir);
    }
    // Ticks until `frames` frames are drawn; false after 2 s.
    bool frames(int frames) {
        for (int i = 0; i < 125 && window->frameNumber() < frames; ++i) {
            window->tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        pinGlDriver();
        return window->frameNumber() >= frames;
    }
    Image frame(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", n);
        return readPng((dir / name).string());
    }
};

// Runs of pixels along row 142 (through the squares) with a red channel above `level`.
int litRuns(const Image& image, int level) {
    int runs = 0;
    bool lit = false;
    for (int x = 0; x < 400; ++x) {
        const bool now = image.at(x, 142)[0] > level;
        runs += now && !lit;
        lit = now;
    }
    return runs;
}

TEST(StageWindow, TrailsOffWipesTheLayerEveryFrameLongKeepsWhatMoved) {
    {
        StageWindow off(0.0f);
        ASSERT_TRUE(off.frames(10));
        EXPECT_EQ(litRuns(off.frame(10), 8), 1);  // only the newest square
    }
    StageWindow long_(0.7f);
    ASSERT_TRUE(long_.frames(10));
    const Image image = long_.frame(10);
    EXPECT_EQ(litRuns(image, 128), 10);  // 1.4 s to fade: every square still bright
    EXPECT_GT(image.at(121, 142)[0], image.at(31, 142)[0]);  // the older, the fainter
}

TEST(StageWindow, FreezeHoldsThePictureAndUnfreezingMovesOn) {
    StageWindow stage(0.2f);
    ASSERT_TRUE(stage.frames(5));
    stage.plugin.stageSettings().frozen = true;
    const int frozenFrom = stage.window->frameNumber() + 1;
    ASSERT_TRUE(stage.frames(frozenFrom + 2));
    const Image a = stage.frame(frozenFrom), b = stage.frame(frozenFrom + 2);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rgba, b.rgba);
    stage.plugin.stageSettings().frozen = false;
    ASSERT_TRUE(stage.frames(frozenFrom + 4));
    EXPECT_EQ(litRuns(stage.frame(frozenFrom + 4), 128), litRuns(b, 128) + 2);
}

}  // namespace
}  // namespace uitest
