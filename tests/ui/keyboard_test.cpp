// Dorv's editor by the keyboard as a user meets it in a host: the pointer and
// keys go through the X server (XTEST) to the editor in the test's host
// window, and the host checks the plug-in's contract throughout.
#include <gtest/gtest.h>

#include "live_editor.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace uitest {
namespace {

// The preset name in the bar, and the open browser's search field.
constexpr int kNameX = 342, kBarY = 24, kSearchX = 150, kSearchY = 80;

// Typing filters the list: Down then loads the first preset listed.
void expectFiltersTo(LiveEditor& editor, const char* typed, const char* first) {
    editor.user.type(typed);
    editor.user.key(XK_Return);
    editor.user.key(XK_Down);
    EXPECT_EQ(editor.presetName(), first) << typed;
}

// The caret is in Search as soon as the browser opens; when the host has
// taken the keyboard since, one click into Search brings it back there.
TEST(Keyboard, SearchTakesTypingAtOnceAndAfterOneClick) {
    LiveEditor editor;
    ASSERT_TRUE(editor.ok());
    editor.user.click(kNameX, kBarY);
    expectFiltersTo(editor, "blur", "Transient Blur");
    editor.user.key(XK_Escape);  // closed

    LiveEditor again;
    ASSERT_TRUE(again.ok());
    again.user.click(kNameX, kBarY);
    again.focusElsewhere();
    again.user.click(kSearchX, kSearchY);
    expectFiltersTo(again, "phase", "Subtle Phase");
}

using dorvtest::kAmount;
using dorvtest::kDirection;
using dorvtest::kHitsOnly;
using dorvtest::kMix;

// Pixels that differ between two frames in `r` (x, y, w, h).
int differing(const Image& a, const Image& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += a.at(x, y)[0] != b.at(x, y)[0] || a.at(x, y)[1] != b.at(x, y)[1];
    return n;
}

// Shift+Tab from nothing goes to the last control, Mix, and on backwards
// through the knobs and the switches; a ring shows where the focus is.
// Arrows turn a knob a wheel notch at a time (Shift: fine), Space and Enter
// click a switch; each is one gesture and one undo step; Escape leaves.
TEST(Keyboard, TabMovesAVisibleFocusThatArrowsSpaceAndEnterUse) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    XTestUser& user = editor.user;
    user.move(600, 392);  // between the stage and the panels
    const Image bare = editor.nextFrame();
    const double amount = editor.value(kAmount);

    user.key(XK_Tab, ShiftMask);
    const Image onMix = editor.nextFrame();
    ASSERT_EQ(onMix.width, 1000);
    // The ring around Mix's knob (872, 485, 104 x 91), and nowhere else.
    EXPECT_GT(differing(bare, onMix, 866, 479, 116, 103), 200);
    EXPECT_EQ(differing(bare, onMix, 0, 0, 860, 600), 0);
    user.key(XK_Up);
    EXPECT_GT(editor.value(kMix), 50.0);
    for (int i = 0; i < 3; ++i) user.key(XK_Tab, ShiftMask);  // Sensitivity, Pinch, Amount
    user.key(XK_Up);
    const double coarse = editor.value(kAmount);
    user.key(XK_Down, ShiftMask);
    const double fine = editor.value(kAmount);
    EXPECT_GT(coarse, amount);
    EXPECT_LT(fine, coarse);
    EXPECT_GT(fine, amount);
    EXPECT_EQ(editor.contract().gestures(kAmount).size(), 2u);

    for (int i = 0; i < 3; ++i) user.key(XK_Tab, ShiftMask);  // Delta, Hits Only, Up
    user.key(XK_space);
    EXPECT_EQ(editor.value(kDirection), 1.0);
    user.key(XK_Tab);  // Hits Only
    user.key(XK_Return);
    EXPECT_EQ(editor.value(kHitsOnly), 1.0);

    // One undo step each, newest first.
    const std::vector<std::pair<clap_id, double>> undone = {
        {kHitsOnly, 0.0}, {kDirection, 0.0}, {kAmount, coarse}, {kAmount, amount}};
    for (const auto& [id, value] : undone) {
        user.key(XK_z, ControlMask);
        EXPECT_EQ(editor.value(id), value) << "parameter " << id;
    }

    user.key(XK_Escape);
    user.key(XK_Up);
    EXPECT_EQ(editor.value(kHitsOnly), 0.0);
    const Image after = editor.nextFrame();
    EXPECT_EQ(differing(bare, after, 0, 48, 1000, 552), 0);  // no ring left
}

}  // namespace
}  // namespace uitest
