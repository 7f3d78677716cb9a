// What a CLAP host tells the plug-in about its parameters, shown on the
// knobs of the embedded editor (the modulated position while the host
// modulates a parameter, the marks of a mapped or automated one), read from
// the frames the editor draws; and what it asks of the open editor (the
// parameter under a point).
#include "clap_extras.h"
#include "png.h"
#include "support/dorv.h"
#include "support/scratch.h"
#include "x11_fixture.h"

#include <clap/events.h>
#include <clap/ext/gui.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;

// The editor embedded in an unmapped parent, every frame kept, the plug-in
// processing blocks on the test's thread.
struct MarkedEditor {
    fs::path frames = testsupport::scratchFolder("dorv-marks", "frames");
    testsupport::Env keep{"KIT_SHOT_FRAMES", frames.string()};
    HostWindow host;
    dorvtest::Dorv dorv;
    std::vector<float> silence = std::vector<float>(256, 0.0f);

    bool open() {
        if (!dorv->activate(48000, 1, 256) || !dorv->startProcessing()) return false;
        if (!dorv->guiCreate(CLAP_WINDOW_API_X11, false)) return false;
        clap_window w = {CLAP_WINDOW_API_X11, {}};
        w.x11 = host.window;
        const bool embedded = dorv->guiExt()->set_parent(dorv->plugin(), &w);
        pinGlDriver();
        return embedded && host.children().size() == 1;
    }
    ~MarkedEditor() {
        if (dorv->hasGui()) dorv->guiDestroy();
        fs::remove_all(frames.parent_path());  // the folder is this process's own
    }
    void process(const kithost::InputEventList& events) {
        float* in[] = {silence.data(), silence.data()};
        std::vector<float> l(256), r(256);
        float* out[] = {l.data(), r.data()};
        dorv->process(in, out, 256, &events);
    }
    // Ticks until a new frame is drawn, and reads it.
    Image nextFrame() {
        const size_t before = frameCount();
        for (int i = 0; i < 150 && frameCount() == before; ++i) {
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        fs::path last;
        for (const auto& e : fs::directory_iterator(frames))
            if (e.path().extension() == ".png" && e.path() > last) last = e.path();
        return last.empty() ? Image{} : readPng(last.string());
    }
    size_t frameCount() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(frames)) n += e.path().extension() == ".png";
        return n;
    }
};

struct Spot {
    float x, y;
};

// Amount's dial: centre (162, 509), track radius 22.25 (compact knob).
constexpr float kAmountX = 162, kAmountY = 509, kTrackRadius = 22.25f;

Spot onTrack(double position, float radius = kTrackRadius) {
    const double a = (0.75 + 1.5 * position) * 3.14159265358979;
    return {float(kAmountX + radius * std::cos(a)), float(kAmountY + radius * std::sin(a))};
}

bool near(const Image& shot, int x, int y, kit_clap_color c, int tolerance = 12) {
    const unsigned char* p = shot.at(x, y);
    return std::abs(p[0] - c.red) <= tolerance && std::abs(p[1] - c.green) <= tolerance &&
           std::abs(p[2] - c.blue) <= tolerance;
}

bool bright(const Image& shot, Spot p) {
    const unsigned char* c = shot.at(int(std::lround(p.x)), int(std::lround(p.y)));
    return c[0] > 200 && c[1] > 190 && c[2] > 180;
}

// Pixels that differ between two frames inside Amount's knob (dial and value box).
int changedInAmount(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 480; y < 560; ++y)
        for (int x = 120; x < 205; ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
    return n;
}

TEST(KnobMarks, AModulatedKnobShowsTheHeardPositionUntilTheOffsetReturnsToZero) {
    MarkedEditor editor;
    ASSERT_TRUE(editor.open());
    const Image resting = editor.nextFrame();
    ASSERT_EQ(resting.width, 1000);
    EXPECT_FALSE(bright(resting, onTrack(0.75)));

    kithost::InputEventList events;
    events.paramMod(0, dorvtest::kAmount, 25);  // 50 % heard as 75 %
    editor.process(events);
    const Image modulated = editor.nextFrame();
    EXPECT_TRUE(bright(modulated, onTrack(0.75)));   // the dot where the heard value sits
    EXPECT_FALSE(bright(modulated, onTrack(0.25)));  // nothing on the other side
    EXPECT_NEAR(*editor.dorv->paramValue(dorvtest::kAmount), 50.0, 0);
    // The value box still shows the set value: only the dial changed.
    for (int y = 537; y < 557; ++y)
        for (int x = 140; x < 185; ++x)
            ASSERT_EQ(std::memcmp(resting.at(x, y), modulated.at(x, y), 3), 0) << x << "," << y;

    events.clear();
    events.paramMod(0, dorvtest::kAmount, -40);  // heard as 10 %: the mark follows
    editor.process(events);
    const Image lower = editor.nextFrame();
    EXPECT_TRUE(bright(lower, onTrack(0.1)));
    EXPECT_FALSE(bright(lower, onTrack(0.75)));

    events.clear();
    events.paramMod(0, dorvtest::kAmount, 0);
    editor.process(events);
    EXPECT_EQ(changedInAmount(resting, editor.nextFrame()), 0);
}

// Frequency has no knob: its line on the stage (at 1 kHz, x 563) gets a
// dotted twin where the sound is, 2 kHz at x 621 (the stage's axis runs
// logarithmically from 20 Hz at x 24 to 20 kHz at x 976).
TEST(KnobMarks, AModulatedFrequencyShowsADottedLineWhereTheSoundIs) {
    MarkedEditor editor;
    ASSERT_TRUE(editor.open());
    const Image resting = editor.nextFrame();
    ASSERT_EQ(resting.width, 1000);
    auto litIn = [](const Image& shot, int x) {
        int n = 0;
        for (int y = 110; y < 360; ++y) n += shot.at(x, y)[0] > 150;
        return n;
    };
    const int x = int(std::lround(24 + std::log(2000.0 / 20) / std::log(1000.0) * 952));
    const int before = litIn(resting, x);  // where the curve crosses
    kithost::InputEventList events;
    events.paramMod(0, dorvtest::kFrequency, 1000);
    editor.process(events);
    const int lit = litIn(editor.nextFrame(), x) - before;
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, 200);  // dotted, not whole
    events.clear();
    events.paramMod(0, dorvtest::kFrequency, 0);
    editor.process(events);
    EXPECT_EQ(litIn(editor.nextFrame(), x), before);
}

// Amount's knob: the mapping square's centre at (131, 489), the automation
// dot's at (192, 489).
TEST(KnobMarks, MappedAndAutomatedKnobsShowTheHostsColourUntilTheHostClearsIt) {
    MarkedEditor editor;
    ASSERT_TRUE(editor.open());
    const auto* ext =
        editor.dorv->extension<kit_clap_plugin_param_indication>(KIT_CLAP_EXT_PARAM_INDICATION);
    ASSERT_NE(ext, nullptr);
    const clap_plugin* p = editor.dorv->plugin();
    const Image resting = editor.nextFrame();
    ASSERT_EQ(resting.width, 1000);
    const kit_clap_color green = {255, 40, 200, 90}, blue = {255, 30, 60, 220};
    const kit_clap_color recording = {255, 224, 72, 63};
    EXPECT_FALSE(near(resting, 131, 489, green));

    ext->set_mapping(p, dorvtest::kAmount, true, &green, "CC 7", nullptr);
    Image shot = editor.nextFrame();
    EXPECT_TRUE(near(shot, 131, 489, green));
    EXPECT_FALSE(near(shot, 192, 489, blue));

    ext->set_automation(p, dorvtest::kAmount, KIT_CLAP_PARAM_INDICATION_AUTOMATION_PLAYING, &blue);
    shot = editor.nextFrame();
    EXPECT_TRUE(near(shot, 131, 489, green));
    EXPECT_TRUE(near(shot, 192, 489, blue));

    // Without a colour of the host's, recording shows in red.
    ext->set_automation(p, dorvtest::kAmount, KIT_CLAP_PARAM_INDICATION_AUTOMATION_RECORDING,
                        nullptr);
    EXPECT_TRUE(near(editor.nextFrame(), 192, 489, recording));

    ext->set_mapping(p, dorvtest::kAmount, false, nullptr, nullptr, nullptr);
    ext->set_automation(p, dorvtest::kAmount, KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE, nullptr);
    EXPECT_EQ(changedInAmount(resting, editor.nextFrame()), 0);
}

// Frequency's line on the stage (its handle at x 563) and the Hits Only key
// (its face's top right corner at (838, 426)) carry the same marks.
TEST(KnobMarks, TheFrequencyLineAndTheKeysShowTheMarksToo) {
    MarkedEditor editor;
    ASSERT_TRUE(editor.open());
    const auto* ext =
        editor.dorv->extension<kit_clap_plugin_param_indication>(KIT_CLAP_EXT_PARAM_INDICATION);
    ASSERT_NE(ext, nullptr);
    const clap_plugin* p = editor.dorv->plugin();
    const Image resting = editor.nextFrame();
    ASSERT_EQ(resting.width, 1000);
    const kit_clap_color green = {255, 40, 200, 90}, blue = {255, 30, 60, 220};
    for (clap_id id : {dorvtest::kFrequency, dorvtest::kHitsOnly}) {
        ext->set_mapping(p, id, true, &green, nullptr, nullptr);
        ext->set_automation(p, id, KIT_CLAP_PARAM_INDICATION_AUTOMATION_PRESENT, &blue);
    }
    const Image shot = editor.nextFrame();
    EXPECT_TRUE(near(shot, 553, 95, green));
    EXPECT_TRUE(near(shot, 544, 95, blue));
    EXPECT_TRUE(near(shot, 821, 432, green));
    EXPECT_TRUE(near(shot, 831, 432, blue));
    for (clap_id id : {dorvtest::kFrequency, dorvtest::kHitsOnly}) {
        ext->set_mapping(p, id, false, nullptr, nullptr, nullptr);
        ext->set_automation(p, id, KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE, nullptr);
    }
    const Image cleared = editor.nextFrame();
    for (int y = 80; y < 460; ++y)
        for (int x = 500; x < 860; ++x)
            ASSERT_EQ(std::memcmp(resting.at(x, y), cleared.at(x, y), 3), 0) << x << "," << y;
}

// The editor at zoom 1: Amount's dial centre (162, 509), Mix's value box at
// (924, 547); the header has no parameter.
TEST(ParamAt, TheParameterUnderAPointOfTheEditor) {
    dorvtest::Dorv dorv;
    const auto* at = dorv->extension<kit_clap_plugin_param_at>(KIT_CLAP_EXT_PARAM_AT);
    ASSERT_NE(at, nullptr);
    const clap_plugin* p = dorv->plugin();
    clap_id id = 1234;
    EXPECT_FALSE(at->find(p, 162, 509, &id));  // no editor open
    ASSERT_TRUE(dorv->guiCreate(CLAP_WINDOW_API_X11, false));
    struct Case {
        int32_t x, y;
        bool found;
        clap_id id;
    };
    const Case cases[] = {{162, 509, true, dorvtest::kAmount},
                          {924, 547, true, dorvtest::kMix},
                          {10, 10, false, 0},
                          {-5, 9999, false, 0}};
    for (const Case& c : cases) {
        id = 1234;
        EXPECT_EQ(at->find(p, c.x, c.y, &id), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.x << "," << c.y;
        }
    }
    EXPECT_FALSE(at->find(p, 162, 509, nullptr));
    dorv->guiDestroy();
}

}  // namespace
}  // namespace uitest
