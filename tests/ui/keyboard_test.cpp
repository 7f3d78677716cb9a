// Dorv's editor by the keyboard as a user meets it in a host: the pointer and
// keys go through the X server (XTEST) to the editor in the test's host
// window, and the host checks the plug-in's contract throughout.
#include <gtest/gtest.h>

#include "live_editor.h"

#include <X11/keysym.h>

#include <string>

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

}  // namespace
}  // namespace uitest
