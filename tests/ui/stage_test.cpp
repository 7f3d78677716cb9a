// The stage and its controls through a View: the buttons step the stage
// settings, and the stage keeps asking for frames for the trail hold time.
#include "kit/ui/stage/stage.h"
#include "kit/plugin/stage_settings.h"
#include "kit/ui/stage/stage_controls.h"
#include "kit/ui/toolkit/view.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

using namespace kit::ui;

// Drives a stage and its buttons through a View with no window or GL context, a fake trace taking
// the place of real drawing. One settings struct is shared by the tests, the stage and the
// controls: a click routed through the view changes it, and the stage answers by the new values.
// Time is moved by hand: a test sets whether the trace is busy, calls advance() and then asks
// animating() whether more frames are wanted.
struct FakeTrace : Trace {
    bool moving = false;
    int ticks = 0;
    void tick(double) override { ++ticks; }
    bool busy() const override { return moving; }
    void draw(NVGcontext*, Rect, float) override {}
};

struct StageTest : ::testing::Test {
    View view;
    kit::StageSettings settings;
    // Not owning: the view holds the stage and the controls, the stage holds the trace.
    Stage* stage;
    StageControls* controls;
    FakeTrace* trace;
    static constexpr Rect kStage = {24, 90, 952, 286};

    StageTest() {
        // Has to come before the adds, as a reset empties the view of its widgets.
        view.reset({1000, 600});
        stage = view.add(std::make_unique<Stage>(view, kStage, settings));
        trace = stage->add(std::make_unique<FakeTrace>());
        controls = view.add(std::make_unique<StageControls>(kStage, settings));
    }
    // A click at the centre of button i.
    void click(int i) {
        // The buttons are 22 units high and wide, so 11 in from the corner is the middle.
        const Rect b = controls->button(i);
        view.press({b.x + 11, b.y + 11}, false, false);
        view.release();
    }
};

TEST_F(StageTest, ControlsSitAtTheStagesTopRight) {
    // 70 wide and 6 in from the stage's right and top edges, which puts x at 900.
    EXPECT_FLOAT_EQ(controls->bounds.x, 24 + 952 - 6 - 70);
    EXPECT_FLOAT_EQ(controls->bounds.y, 96);
    EXPECT_FLOAT_EQ(controls->bounds.w, 70);
    EXPECT_FLOAT_EQ(controls->bounds.h, 22);
    const Rect freeze = controls->button(StageControls::Freeze);
    EXPECT_EQ(controls->buttonAt({freeze.x, freeze.y}), StageControls::Freeze);
    EXPECT_EQ(controls->buttonAt({freeze.x - 1, freeze.y + 5}), -1);  // the gap between buttons
    EXPECT_EQ(controls->buttonAt({freeze.x + 22, freeze.y + 5}), -1);
    // The stage never takes the pointer.
    EXPECT_EQ(view.widgetAt({100, 200}), nullptr);
    ASSERT_TRUE(stage->help());
    EXPECT_EQ(stage->help()->title, "Stage");
}

TEST_F(StageTest, EachPressStepsFromTheNearestLevelAndWraps) {
    // Glow has the levels 0, 0.5 and 1, Trails 0, 0.2 and 0.7. A glow of 0.3 is 0.2 from Soft but
    // 0.3 from Off, so it reads as Soft and steps to 1.
    struct Case {
        int button;
        float from, to;
        const char* tipBefore;
    } cases[] = {
        {StageControls::Glow, 0.5f, 1.0f, "Glow Soft"},
        {StageControls::Glow, 1.0f, 0.0f, "Glow Bright"},
        {StageControls::Glow, 0.0f, 0.5f, "Glow Off"},
        {StageControls::Glow, 0.3f, 1.0f, "Glow Soft"},  // between levels: the nearest
        {StageControls::Glow, 0.25f, 0.5f, "Glow Off"},  // half-way: the lower
        {StageControls::Glow, 0.75f, 1.0f, "Glow Soft"},
        {StageControls::Trails, 0.2f, 0.7f, "Trails Short"},
        {StageControls::Trails, 0.7f, 0.0f, "Trails Long"},
        {StageControls::Trails, 0.0f, 0.2f, "Trails Off"},
        {StageControls::Trails, 0.45f, 0.7f, "Trails Short"},  // half-way
        {StageControls::Trails, 0.5f, 0.0f, "Trails Long"},
    };
    for (const Case& c : cases) {
        float& field = c.button == StageControls::Glow ? settings.glow : settings.trails;
        // Resets in place, so the reference above stays good; the start value goes in afterwards
        // or it would be lost.
        settings = {};
        field = c.from;
        EXPECT_STREQ(controls->tip(c.button), c.tipBefore) << c.from;
        click(c.button);
        EXPECT_EQ(field, c.to) << c.tipBefore << " from " << c.from;
        EXPECT_FALSE(settings.frozen);
    }
}

TEST_F(StageTest, FreezeTogglesAndStopsTheStage) {
    EXPECT_STREQ(controls->tip(StageControls::Freeze), "Freeze");
    trace->moving = true;
    stage->advance(0.016);
    EXPECT_TRUE(stage->animating());
    click(StageControls::Freeze);
    EXPECT_TRUE(settings.frozen);
    EXPECT_STREQ(controls->tip(StageControls::Freeze), "Frozen");
    EXPECT_FALSE(stage->animating());
    // Frozen: no ticks (no GL needed, the stage gives up before the layer).
    const int ticks = trace->ticks;
    stage->prerender(nullptr, 1.0f, 0.016);
    EXPECT_EQ(trace->ticks, ticks);
    click(StageControls::Freeze);
    EXPECT_FALSE(settings.frozen);
    // Clearing the flag is enough to go on, with no advance() in between.
    EXPECT_TRUE(stage->animating());
    // Glow and trails stayed as they were.
    EXPECT_EQ(settings.glow, 0.5f);
    EXPECT_EQ(settings.trails, 0.2f);
}

TEST_F(StageTest, FramesGoOnForTheTrailHoldTimeAfterTheLastActivity) {
    for (const auto& [trails, hold] : {std::pair{0.7f, 5.6}, {0.2f, 1.6}, {0.0f, 0.0}}) {
        settings.trails = trails;
        trace->moving = true;
        stage->advance(0.016);
        // Eight seconds per unit of trails: 0.7 x 8 = 5.6.
        EXPECT_NEAR(stage->holdTime(), hold, 1e-6) << trails;
        trace->moving = false;
        double t = 0.0;
        // The 10 s cap ends the loop if the stage never comes to rest.
        while (stage->animating() && t < 10.0) {
            stage->advance(0.1);
            t += 0.1;
        }
        // Time is counted in steps of 0.1, so the end may be one step off, plus rounding.
        EXPECT_NEAR(t, hold, 0.11) << trails;
        EXPECT_EQ(stage->holdTime(), 0.0);
    }
}

}  // namespace
}  // namespace uitest
