// The Zap line as a user handles it in a host: pointer, wheel and keys go
// through the X server (XTEST) to Dorv's editor in the test's host window,
// and the host sees every change as one gesture and checks the contract.
#include <gtest/gtest.h>

#include "live_editor.h"

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace uitest {
namespace {

using dorvtest::kFrequency;
// The stage's inner rectangle is x 24 to 976 and y 90 to 376 in the default
// editor; the line's handle and label are at its top.
constexpr int kStageX = 24, kStageW = 952, kStageTop = 90, kStageY = 230;

double axis(double hz) {
    return std::log(hz / 20.0) / std::log(1000.0);
}
int lineX(double hz) {
    return int(std::lround(kStageX + axis(hz) * kStageW));
}
// Frequency's place in its range, 20 Hz to 12 kHz on a log scale.
double normalised(double hz) {
    return std::log(hz / 20.0) / std::log(600.0);
}

// Bright pixels in the area beside the label where the value stands.
int valuePixels(const Image& frame, int line) {
    int n = 0;
    for (int y = kStageTop + 8; y < kStageTop + 22; ++y)
        for (int x = line + 24; x < line + 70; ++x) {
            const unsigned char* p = frame.at(x, y);
            n += p[0] + p[1] + p[2] > 240;
        }
    return n;
}

TEST(ZapLine, PointingAtTheLineShowsItsValueBesideTheLabel) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    const int line = lineX(1000.0);
    editor.user.move(line + 150, kStageY);
    const Image away = editor.nextFrame();
    editor.user.move(line + 2, kStageY);
    const Image over = editor.nextFrame();
    ASSERT_EQ(over.width, 1000);
    EXPECT_EQ(valuePixels(away, line), 0);
    EXPECT_GT(valuePixels(over, line), 20);  // "1.00 kHz"
}

// After a drag the value stays shown while the pointer rests on the line, and
// goes when a fine drag has left the line behind the pointer.
TEST(ZapLine, TheValueStaysShownAtReleaseWhileThePointerIsOnTheLine) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    const int line = lineX(1000.0);
    editor.user.drag(line, kStageY, line + 120, kStageY);
    const Image released = editor.nextFrame();
    ASSERT_EQ(released.width, 1000);
    EXPECT_EQ(lineX(editor.value(kFrequency)), line + 120);
    EXPECT_GT(valuePixels(released, line + 120), 20);

    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // no double click
    editor.user.drag(line + 120, kStageY, line + 240, kStageY, ShiftMask);
    const Image fine = editor.nextFrame();
    const int now = lineX(editor.value(kFrequency));
    ASSERT_LT(now, line + 150);
    EXPECT_EQ(valuePixels(fine, now), 0);
}

// The gestures the host has seen on Frequency since `before` was taken, each
// as the values it carried; a click that moved nothing carries none and is
// left out.
std::vector<int> gesturesSince(LiveEditor& editor, const std::vector<int>& before) {
    std::vector<int> carried = editor.contract().gestures(kFrequency);
    carried.erase(carried.begin(), carried.begin() + long(before.size()));
    std::erase(carried, 0);
    return carried;
}

// The host has seen the new value; `steps` times Ctrl+Z brings 1 kHz back.
void expectUndoneBy(LiveEditor& editor, int steps) {
    EXPECT_EQ(editor.contract().seen(kFrequency), editor.value(kFrequency));
    for (int i = 0; i < steps; ++i) editor.user.key(XK_z, ControlMask);
    EXPECT_EQ(editor.value(kFrequency), 1000.0);
    EXPECT_EQ(editor.contract().seen(kFrequency), 1000.0);
}

TEST(ZapLine, ADoubleClickTypesAValueThatEnterTabOrAClickElsewhereConfirmsAndEscapeCancels) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    struct Case {
        const char* name;
        std::function<void()> end;
        double result;
    };
    const Case cases[] = {
        {"Enter", [&] { editor.user.key(XK_Return); }, 2500.0},
        {"Tab", [&] { editor.user.key(XK_Tab); }, 2500.0},
        {"a click elsewhere", [&] { editor.user.click(500, 560); }, 2500.0},
        {"Escape", [&] { editor.user.key(XK_Escape); }, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = editor.contract().gestures(kFrequency);
        editor.user.doubleClick(lineX(1000.0), kStageTop + 3);  // on the handle
        editor.user.type("2.5k");
        c.end();
        EXPECT_EQ(editor.value(kFrequency), c.result);
        const bool changed = c.result != 1000.0;
        EXPECT_EQ(gesturesSince(editor, before),
                  changed ? std::vector<int>{1} : std::vector<int>{});
        if (changed) expectUndoneBy(editor, 1);
    }
}

TEST(ZapLine, AShiftDragMovesInFineStepsAndTheWheelStepsAsOnAKnob) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    const int line = lineX(1000.0);
    const double start = axis(1000.0);

    auto before = editor.contract().gestures(kFrequency);
    editor.user.drag(line, kStageY, line + 70, kStageY);
    const double plain = axis(editor.value(kFrequency)) - start;
    EXPECT_NEAR(plain, 70.0 / kStageW, 1.0 / kStageW);
    EXPECT_EQ(gesturesSince(editor, before).size(), 1u);
    expectUndoneBy(editor, 1);

    // A press this soon after the last one, at the same place, would be a
    // double click (which types a value).
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    before = editor.contract().gestures(kFrequency);
    editor.user.drag(line, kStageY, line + 70, kStageY, ShiftMask);
    const double fine = plain * 220.0 / 1400.0;
    EXPECT_NEAR(axis(editor.value(kFrequency)) - start, fine, 0.02 * fine);
    EXPECT_EQ(gesturesSince(editor, before).size(), 1u);
    expectUndoneBy(editor, 1);

    struct Notch {
        int notches;
        unsigned modifiers;
        double moved;  // of Frequency's range
    };
    for (const Notch n : {Notch{1, 0, 0.02}, Notch{-2, 0, -0.04}, Notch{1, ShiftMask, 0.004}}) {
        SCOPED_TRACE(n.notches);
        before = editor.contract().gestures(kFrequency);
        editor.user.wheel(line, kStageY, n.notches, n.modifiers);
        EXPECT_NEAR(normalised(editor.value(kFrequency)) - normalised(1000.0), n.moved, 1e-9);
        const int steps = std::abs(n.notches);
        EXPECT_EQ(gesturesSince(editor, before), std::vector<int>(size_t(steps), 1));
        expectUndoneBy(editor, steps);
    }
}

}  // namespace
}  // namespace uitest
