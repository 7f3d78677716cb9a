// Dorv's editor driven as a user drives it in a host: the pointer and keys go
// through the X server (XTEST) to the editor embedded in the test's host
// window, and the host checks the plug-in's contract as a strict host does.
#include <gtest/gtest.h>

#include "live_editor.h"
#include "support/scratch.h"
#include "x11_fixture.h"

#include <X11/keysym.h>

#include <clap/ext/params.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace uitest {
namespace {

// Parameter ids and places in the default editor (1000 x 600).
enum : clap_id {
    kAmount = 0,
    kFrequency = 1,
    kPinch = 2,
    kDirection = 3,
    kHitsOnly = 4,
    kSensitivity = 5,
    kMix = 6,
    kDelta = 7
};
struct Spot {
    const char* name;
    int x, y;
};
// The knobs' dials; the stage's inner rectangle is x 24 to 976, y 90 to 376.
constexpr Spot kAmountKnob{"Amount", 162, 530}, kPinchKnob{"Pinch", 446, 530},
    kSensitivityKnob{"Sensitivity", 728, 530}, kMixKnob{"Mix", 924, 530};
constexpr int kStageY = 230;
// The Zap line sits at Frequency on the stage's log axis from 20 Hz to 20 kHz.
int zapLineX(double hz) {
    return int(24 + std::log(hz / 20.0) / std::log(1000.0) * 952 + 0.5);
}

// The header and the preset bar.
constexpr Spot kPrevious{"<", 246, 24}, kNext{">", 438, 24}, kName{"preset name", 342, 24},
    kUndo{"Undo", 546, 24}, kRedo{"Redo", 606, 24}, kAB{"A/B", 660, 24}, kDice{"Dice", 774, 24},
    kMutate{"Mutate", 840, 24}, kHelp{"?", 904, 24}, kZoom{"zoom", 956, 24};
// The stage's Glow, Trails and Freeze buttons, the switches of the panels.
constexpr Spot kGlow{"Glow", 911, 107}, kTrails{"Trails", 935, 107}, kUp{"Up", 444, 442},
    kHitsOnlyKey{"Hits Only", 728, 442}, kDeltaKey{"Delta", 924, 442};
// Between the stage and the panels: no widget.
constexpr Spot kGap{"gap", 600, 392};
// The open browser's star of its first preset (below the first category).
constexpr Spot kFirstStar{"star", 44, 180};

void click(LiveEditor& editor, const Spot& spot) {
    editor.user.click(spot.x, spot.y);
}

// Past the double-click time: the next click at the same place is a new one.
void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

std::string favourites(const LiveEditor& editor) {
    return testsupport::readFile(editor.presetFolder() / "io.tvq.dorv" / "favourites.list");
}

struct Target {
    Spot spot;
    clap_id param;
};

TEST(RealInput, RightClickOpensTheParameterMenuWithTheHostsEntriesAndMiddleClickNone) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    const Spot zap{"Zap line", zapLineX(editor.value(kFrequency)), kStageY};
    const Target targets[] = {{kAmountKnob, kAmount},
                              {kPinchKnob, kPinch},
                              {kSensitivityKnob, kSensitivity},
                              {kMixKnob, kMix},
                              {zap, kFrequency}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.spot.name);
        editor.dorv.host.clearCalls();
        editor.user.click(t.spot.x, t.spot.y, Button2);
        EXPECT_TRUE(editor.calls().menuPopulates.empty()) << "the middle button opened a menu";

        editor.user.click(t.spot.x, t.spot.y, Button3);
        ASSERT_EQ(editor.calls().menuPopulates.size(), 1u);
        const auto target = editor.calls().menuPopulates[0];
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->kind, uint32_t(KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM));
        EXPECT_EQ(target->id, t.param);
        EXPECT_EQ(editor.calls().menuItemsAdded, std::vector<bool>(2, true));
        editor.user.key(XK_Escape);
    }
}

// Two quick clicks on a button that has no use for a double click act as two
// clicks: the setting afterwards is the one two slow clicks leave.
TEST(RealInput, TwoQuickClicksOnASingleActionButtonActTwice) {
    using Read = std::function<std::string(LiveEditor&)>;
    const Read state = [](LiveEditor& e) { return e.state(); };
    const auto twoChanges = [](LiveEditor& e) {
        click(e, kUp);
        click(e, kHitsOnlyKey);
    };
    const struct {
        Spot spot;
        std::function<void(LiveEditor&)> setUp;
        Read read;
        bool waitBetween = false;
    } cases[] = {
        {kNext, {}, state},
        {kPrevious, {}, state},
        {kUndo, twoChanges, state},
        {kRedo,
         [&](LiveEditor& e) {
             twoChanges(e);
             click(e, kUndo);
             click(e, kGap);
             click(e, kUndo);
         },
         state},
        {kAB, [](LiveEditor& e) { click(e, kUp); }, state},
        {kZoom, {}, state},
        {kGlow, {}, state},
        {kTrails, {}, state},
        {kHitsOnlyKey, {}, state},
        {kDeltaKey, {}, state},
        // Help mode on and off again: a click on a switch then acts.
        {kHelp,
         {},
         [](LiveEditor& e) {
             click(e, kUp);
             return e.state();
         },
         true},
        {kFirstStar, [](LiveEditor& e) { click(e, kName); }, favourites, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot.name);
        std::string quick, slow;
        {
            LiveEditor editor;
            ASSERT_TRUE(editor.ok());
            if (c.setUp) c.setUp(editor);
            editor.user.doubleClick(c.spot.x, c.spot.y);
            quick = c.read(editor);
        }
        {
            LiveEditor editor;
            ASSERT_TRUE(editor.ok());
            if (c.setUp) c.setUp(editor);
            click(editor, c.spot);
            // A click elsewhere ends the double-click chance sooner than waiting,
            // where that click changes nothing.
            if (c.waitBetween)
                pause();
            else
                click(editor, kGap);
            click(editor, c.spot);
            slow = c.read(editor);
        }
        EXPECT_EQ(quick, slow);
    }
}

// Dice and Mutate, clicked twice quickly, are two steps of the history.
TEST(RealInput, TwoQuickClicksOnDiceOrMutateAreTwoSteps) {
    for (const Spot& spot : {kDice, kMutate}) {
        SCOPED_TRACE(spot.name);
        LiveEditor editor;
        ASSERT_TRUE(editor.ok());
        const std::string start = editor.state();
        editor.user.doubleClick(spot.x, spot.y);
        click(editor, kUndo);
        EXPECT_NE(editor.state(), start) << "one undo took both clicks back";
        click(editor, kGap);
        click(editor, kUndo);
        EXPECT_EQ(editor.state(), start);
    }
}

// Pixels that differ between two frames in the rows from y0 to y1.
int differingPixels(const Image& a, const Image& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.at(x, y)[c] != b.at(x, y)[c]) {
                    ++n;
                    break;
                }
    return n;
}

// In help mode the lines explain themselves only where one can be picked;
// elsewhere on the stage the Stage's own card shows (below the stage, where
// the lines' card would stand too).
TEST(RealInput, HelpOverTheStageAwayFromTheLineShowsTheStagesCard) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    const int line = zapLineX(editor.value(kFrequency));
    click(editor, kHelp);
    editor.user.move(line, kStageY);
    const Image onLine = editor.nextFrame();
    editor.user.move(line - 300, kStageY);
    const Image away = editor.nextFrame();
    editor.user.move(line + 2, kStageY);
    const Image nearLine = editor.nextFrame();
    ASSERT_EQ(onLine.width, 1000);
    ASSERT_EQ(away.width, 1000);
    constexpr int kBelowStage = 386;
    EXPECT_GT(differingPixels(onLine, away, kBelowStage, 600), 500) << "the same card";
    EXPECT_EQ(differingPixels(onLine, nearLine, kBelowStage, 600), 0);
}

}  // namespace
}  // namespace uitest
