// The stage's trail layer in a real editor window under X: what the trails
// setting leaves behind, and Freeze holding the picture.
#include <gtest/gtest.h>

#include "png.h"
#include "test_plugin.h"
#include "x11_fixture.h"

#include "kit/ui/stage/stage.h"
#include "kit/ui/window/window.h"

#include <nanovg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace uitest {
namespace {

namespace fs = std::filesystem;
using namespace kit::ui;

// Hands the stage a trace the test keeps.
struct Shared : Trace {
    std::shared_ptr<Trace> trace;
    explicit Shared(std::shared_ptr<Trace> t) : trace(std::move(t)) {}
    void tick(double dt) override { trace->tick(dt); }
    bool busy() const override { return trace->busy(); }
    void draw(NVGcontext* vg, Rect a, float glow) override { trace->draw(vg, a, glow); }
    void drawTrail(NVGcontext* vg, Rect a, float glow) override { trace->drawTrail(vg, a, glow); }
};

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

// Leaves white squares along row 142 for its first `burst` ticks, then one
// square far right on every tick while it stays busy.
struct Burst : Trace {
    int ticks = 0, burst = 12;
    bool keepGoing = false;
    void tick(double) override { ++ticks; }
    bool busy() const override { return ticks < burst || keepGoing; }
    void draw(NVGcontext*, Rect, float) override {}
    void drawTrail(NVGcontext* vg, Rect a, float) override {
        nvgBeginPath(vg);
        if (ticks <= burst)
            nvgRect(vg, a.x + 20 + 8 * ticks, a.y + 40, 6, 6);
        else if (keepGoing)
            nvgRect(vg, a.x + 380, a.y + 40, 6, 6);
        nvgFillColor(vg, nvgRGB(255, 255, 255));
        nvgFill(vg);
    }
};

struct StageWindow {
    TestPlugin plugin;
    HostWindow host;
    fs::path dir = fs::temp_directory_path() / ("kit-stage-" + std::to_string(getpid()));
    std::unique_ptr<kit::ui::Window> window;

    explicit StageWindow(float trails, std::unique_ptr<Trace> trace = std::make_unique<Runner>()) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("KIT_SHOT_FRAMES", dir.c_str(), 1);
        plugin.stageSettings().trails = trails;
        plugin.layout = [this, trace = std::shared_ptr<Trace>(std::move(trace))](View& view) {
            auto* stage = view.add(
                std::make_unique<Stage>(view, Rect{0, 100, 400, 100}, plugin.stageSettings()));
            stage->add(std::make_unique<Shared>(trace));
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
    // Draws `seconds` more of frames: a captured frame is a 60th of a second.
    void run(double seconds) {
        const int until = window->frameNumber() + int(std::ceil(seconds * 60.0));
        for (int i = 0; i < 4 * until && window->frameNumber() < until; ++i) window->tick();
        pinGlDriver();
    }
    Image frame(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", n);
        return readPng((dir / name).string());
    }
};

// The stage's rows in a frame, 100 to 199.
std::vector<unsigned char> stagePixels(const Image& image) {
    const unsigned char* first = image.at(0, 100);
    return {first, first + 100 * 400 * 4};
}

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

// Whatever moved is gone, to the last 8-bit step, once the trail time (8 x
// trails) has passed: when the stage comes to rest, and while something else
// goes on moving.
TEST(StageWindow, TrailsFadeToTheBareStageWithinTheirTime) {
    std::vector<unsigned char> bare;
    {
        auto still = std::make_unique<Burst>();
        still->burst = 0;
        StageWindow fresh(0.2f, std::move(still));
        ASSERT_TRUE(fresh.frames(1));
        bare = stagePixels(fresh.frame(1));
    }
    const std::pair<float, bool> cases[] = {{0.2f, false}, {0.2f, true}, {0.7f, true}};
    for (const auto& [trails, keepGoing] : cases) {
        SCOPED_TRACE(testing::Message() << "trails " << trails << (keepGoing ? " going on" : ""));
        auto burst = std::make_unique<Burst>();
        burst->keepGoing = keepGoing;
        StageWindow stage(trails, std::move(burst));
        ASSERT_TRUE(stage.frames(12));
        EXPECT_GT(litRuns(stage.frame(12), 128), 0);
        stage.run(8.0 * trails + 0.05);
        std::vector<unsigned char> now = stagePixels(stage.frame(stage.window->frameNumber()));
        if (keepGoing)  // the square that goes on is left out
            for (int y = 0; y < 100; ++y)
                for (int x = 370; x < 400; ++x)
                    for (int c = 0; c < 4; ++c)
                        now[size_t((y * 400 + x) * 4 + c)] = bare[size_t((y * 400 + x) * 4 + c)];
        const auto left = std::mismatch(now.begin(), now.end(), bare.begin()).first;
        EXPECT_TRUE(left == now.end()) << "a trail is left at x " << (left - now.begin()) / 4 % 400
                                       << ", y " << 100 + (left - now.begin()) / 1600;
    }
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
