// Dorv's editor driven as a user drives it in a host: the pointer and keys go
// through the X server (XTEST) to the editor embedded in the test's host
// window, and the host checks the plug-in's contract as a strict host does.
#include <gtest/gtest.h>

#include "live_editor.h"
#include "support/scratch.h"

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace uitest {
namespace {

using namespace dorvtest;

// Places in the default editor (1000 x 600).
struct Spot {
    const char* name;
    int x, y;
};
// The knobs' dials and Amount's value box; the stage's inner rectangle is x 24
// to 976, y 90 to 376.
constexpr Spot kAmountKnob{"Amount", 162, 509}, kPinchKnob{"Pinch", 446, 509},
    kSensitivityKnob{"Sensitivity", 728, 509}, kMixKnob{"Mix", 924, 509};
constexpr Spot kAmountValue{"Amount's value", 162, 547};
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
constexpr Spot kGlow{"Glow", 911, 107}, kTrails{"Trails", 935, 107}, kFreeze{"Freeze", 959, 107},
    kUp{"Up", 444, 442}, kHitsOnlyKey{"Hits Only", 728, 442}, kDeltaKey{"Delta", 924, 442};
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
        EXPECT_EQ(editor.calls().menuItemsAdded,
                  std::vector<bool>(std::size(kHostMenuEntries), true));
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

TEST(RealInput, ADoubleClickOnADialResetsItsKnob) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    for (const Target& t : {Target{kAmountKnob, kAmount}, Target{kPinchKnob, kPinch},
                            Target{kSensitivityKnob, kSensitivity}, Target{kMixKnob, kMix}}) {
        SCOPED_TRACE(t.spot.name);
        const auto info = editor.dorv->paramInfoById(t.param);
        const double initial = info->default_value;
        const int away = initial < info->max_value ? -30 : 30;  // pixels, up or down
        editor.user.drag(t.spot.x, t.spot.y, t.spot.x, t.spot.y + away);
        ASSERT_NE(editor.value(t.param), initial);
        click(editor, kGap);
        editor.user.doubleClick(t.spot.x, t.spot.y);
        EXPECT_EQ(editor.value(t.param), initial);
    }
}

// A double click resets the knob; the button held down after it turns nothing.
TEST(RealInput, APointerHeldAfterADoubleClickOnADialLeavesTheDefault) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    editor.user.drag(kAmountKnob.x, kAmountKnob.y, kAmountKnob.x, kAmountKnob.y - 40);
    ASSERT_NE(editor.value(kAmount), 50.0);
    click(editor, kGap);
    editor.user.move(kAmountKnob.x, kAmountKnob.y);
    editor.user.press();
    editor.user.release();
    editor.user.press();
    editor.settle();
    EXPECT_EQ(editor.value(kAmount), 50.0);
    for (int y = kAmountKnob.y - 10; y >= kAmountKnob.y - 40; y -= 10) {
        editor.user.move(kAmountKnob.x, y);
        editor.settle();
    }
    editor.user.release();
    editor.settle();
    EXPECT_EQ(editor.value(kAmount), 50.0);
}

// A full turn is 220 pixels, or 1400 with Shift or Ctrl held; the wheel steps
// 2 % a notch, or 0.4 % with the modifier. A drag is one undo step, a notch
// one each.
TEST(RealInput, DragsAndWheelNotchesTurnAKnobCoarseOrFine) {
    const struct {
        const char* name;
        std::function<void(XTestUser&)> gesture;
        double amount;
        int undoSteps;
    } cases[] = {
        {"drag up", [](XTestUser& u) { u.drag(162, 509, 162, 465); }, 70.0, 1},
        {"drag down", [](XTestUser& u) { u.drag(162, 509, 162, 553); }, 30.0, 1},
        {"drag up with Shift", [](XTestUser& u) { u.drag(162, 509, 162, 465, ShiftMask); },
         50.0 + 4400.0 / 1400.0, 1},
        {"drag up with Ctrl", [](XTestUser& u) { u.drag(162, 509, 162, 465, ControlMask); },
         50.0 + 4400.0 / 1400.0, 1},
        {"three notches up", [](XTestUser& u) { u.wheel(162, 509, 3); }, 56.0, 3},
        {"two notches down", [](XTestUser& u) { u.wheel(162, 509, -2); }, 46.0, 2},
        {"two notches up with Shift", [](XTestUser& u) { u.wheel(162, 509, 2, ShiftMask); }, 50.8,
         2},
    };
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(editor.value(kAmount), 50.0);
        click(editor, kGap);  // no double click with the last case's press
        c.gesture(editor.user);
        EXPECT_NEAR(editor.value(kAmount), c.amount, 1e-9);
        for (int i = 0; i < c.undoSteps; ++i) {
            EXPECT_NE(editor.value(kAmount), 50.0) << "fewer undo steps";
            editor.user.key(XK_z, ControlMask);
        }
        EXPECT_EQ(editor.value(kAmount), 50.0) << "more undo steps";
    }
}

// A value typed into a knob's value box: Enter, Tab and a click elsewhere
// confirm it, Escape cancels.
TEST(RealInput, AValueTypedIntoAKnobIsConfirmedOrCancelled) {
    const struct {
        const char* typed;
        std::function<void(LiveEditor&)> finish;
        double amount;
    } cases[] = {
        {"25", [](LiveEditor& e) { e.user.key(XK_Return); }, 25.0},
        {"25,5", [](LiveEditor& e) { e.user.key(XK_Tab); }, 25.5},
        {"75", [](LiveEditor& e) { click(e, kGap); }, 75.0},
        {"75", [](LiveEditor& e) { e.user.key(XK_Escape); }, 50.0},
        {"12",
         [](LiveEditor& e) {
             e.user.key(XK_BackSpace);
             e.user.type("3");
             e.user.key(XK_Return);
         },
         13.0},
    };
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.user.doubleClick(kAmountValue.x, kAmountValue.y);
        editor.user.type(c.typed);
        c.finish(editor);
        EXPECT_DOUBLE_EQ(editor.value(kAmount), c.amount);
        editor.user.move(kAmountKnob.x, kAmountKnob.y);
        if (c.amount != 50.0) editor.user.key(XK_z, ControlMask);
        ASSERT_EQ(editor.value(kAmount), 50.0);
    }
}

TEST(RealInput, APresetNameTypedAfterSaveIsSavedOnEnterAndNotOnEscape) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    const Spot save{"Save", 486, 24};
    click(editor, save);
    editor.user.type("Gone");
    editor.user.key(XK_Escape);
    click(editor, save);
    editor.user.type("My Zap");
    editor.user.key(XK_Return);
    const auto folder = editor.presetFolder() / "io.tvq.dorv";
    EXPECT_TRUE(std::filesystem::exists(folder / "My Zap.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Gone.txt"));
    EXPECT_EQ(editor.presetName(), "My Zap");
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, with the pointer over the
// editor and the host's window holding the keyboard focus.
TEST(RealInput, UndoAndRedoKeys) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    click(editor, kUp);
    ASSERT_EQ(editor.value(kDirection), 1.0);
    const struct {
        unsigned long key;
        unsigned modifiers;
        double direction;
    } strokes[] = {{XK_z, ControlMask, 0.0},
                   {XK_z, ControlMask | ShiftMask, 1.0},
                   {XK_z, ControlMask, 0.0},
                   {XK_y, ControlMask, 1.0},
                   {XK_z, 0, 1.0}};
    for (const auto& s : strokes) {
        editor.user.key(s.key, s.modifiers);
        EXPECT_EQ(editor.value(kDirection), s.direction) << s.modifiers;
    }
}

// Escape closes a menu and leaves help mode: the next click acts again.
TEST(RealInput, EscapeClosesTheMenuAndLeavesHelpMode) {
    const struct {
        const char* name;
        std::function<void(LiveEditor&)> open;
    } cases[] = {
        {"menu", [](LiveEditor& e) { e.user.click(kAmountKnob.x, kAmountKnob.y, Button3); }},
        {"help", [](LiveEditor& e) { click(e, kHelp); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveEditor editor;
        ASSERT_TRUE(editor.ok());
        c.open(editor);
        editor.user.key(XK_Escape);
        click(editor, kHitsOnlyKey);
        EXPECT_EQ(editor.value(kHitsOnly), 1.0);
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

// jalv's or Qtractor's preset menu sets every value at once: after Amount
// typed and a Dice, the host loads "Pew Pew" (here by flush, not playing);
// the name field shows it, and Ctrl+Z goes back to the Dice result, not past it.
TEST(RealInput, AHostsPresetLoadIsNamedAndUndoneAsOneStep) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    editor.user.doubleClick(kAmountValue.x, kAmountValue.y);
    editor.user.type("10");
    editor.user.key(XK_Return);
    click(editor, kDice);
    editor.user.move(kGap.x, kGap.y);
    const std::string diced = editor.state();
    const Image before = editor.nextFrame();

    kithost::InputEventList pewPew;
    for (auto [id, v] : {std::pair{kAmount, 80.0},
                         {kFrequency, 1500.0},
                         {kPinch, 95.0},
                         {kDirection, 0.0},
                         {kHitsOnly, 1.0},
                         {kSensitivity, 55.0},
                         {kMix, 100.0},
                         {kDelta, 0.0}})
        pewPew.paramValue(0, id, v);
    kithost::OutputEventList out;
    ASSERT_TRUE(editor.dorv->flush(pewPew, out));
    editor.settle(2);
    EXPECT_EQ(editor.presetName(), "Pew Pew");
    const Image loaded = editor.nextFrame();
    int changed = 0;  // in the name field
    for (int y = 12; y < 36; ++y)
        for (int x = 276; x < 400; ++x) changed += loaded.at(x, y)[0] != before.at(x, y)[0];
    EXPECT_GT(changed, 50) << "the name field still says \"No preset\"";

    editor.user.key(XK_z, ControlMask);
    EXPECT_EQ(editor.state(), diced);
    editor.user.key(XK_z, ControlMask);
    EXPECT_EQ(editor.value(kAmount), 10.0);
    editor.user.key(XK_z, ControlMask | ShiftMask);
    editor.user.key(XK_z, ControlMask | ShiftMask);
    EXPECT_EQ(editor.presetName(), "Pew Pew");
}

// Frozen, the stage of an editor the host recreates (destroy and create the
// gui again) shows the picture of the setting: the curve and its scale.
TEST(RealInput, AFrozenStageShowsItsPictureInARecreatedEditor) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    click(editor, kFreeze);
    editor.user.move(kGap.x, kGap.y);
    const Image frozen = editor.nextFrame();
    ASSERT_TRUE(editor.recreateEditor());
    editor.user.move(kGap.x, kGap.y + 1);
    editor.user.move(kGap.x, kGap.y);
    const Image recreated = editor.nextFrame();
    ASSERT_EQ(frozen.width, 1000);
    ASSERT_EQ(recreated.width, 1000);
    constexpr int kStageTop = 90, kStageBottom = 376;
    EXPECT_EQ(differingPixels(frozen, recreated, kStageTop, kStageBottom), 0);
}

}  // namespace
}  // namespace uitest
