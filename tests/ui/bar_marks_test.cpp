// What the preset bar shows of the setting, as a user sees it in a host: a
// mark after the preset's name while the setting differs from the preset,
// and Undo and Redo faint while there is nothing to undo or redo.
#include <gtest/gtest.h>

#include "live_editor.h"

#include <X11/keysym.h>

namespace uitest {
namespace {

struct Box {
    int x, y, w, h;
};
// In the default editor: the name field, Undo and Redo.
constexpr Box kName{268, 8, 148, 32}, kUndo{524, 10, 44, 28}, kRedo{584, 10, 44, 28};
constexpr int kNextX = 438, kBarY = 24, kAmountX = 162, kAmountY = 509;

bool same(const Image& a, const Image& b, Box r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.at(x, y)[c] != b.at(x, y)[c]) return false;
    return true;
}

TEST(BarMarks, TheNameIsMarkedWhileModifiedAndUndoRedoShowWhetherTheyCanAct) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    XTestUser& user = editor.user;
    user.move(600, 392);
    const Image fresh = editor.nextFrame();
    user.click(kNextX, kBarY);  // loads the first preset
    ASSERT_EQ(editor.presetName(), "Laser");
    user.move(600, 392);
    const Image loaded = editor.nextFrame();
    ASSERT_EQ(loaded.width, 1000);
    EXPECT_FALSE(same(fresh, loaded, kUndo)) << "Undo can act now";
    EXPECT_TRUE(same(fresh, loaded, kRedo)) << "Redo cannot";

    user.wheel(kAmountX, kAmountY, -1);  // from Laser's 100 %
    user.move(600, 392);
    const Image modified = editor.nextFrame();
    EXPECT_FALSE(same(loaded, modified, kName)) << "no mark after the name";
    EXPECT_EQ(editor.presetName(), "Laser");

    user.key(XK_z, ControlMask);
    const Image undone = editor.nextFrame();
    EXPECT_TRUE(same(loaded, undone, kName)) << "the mark stays after undo";
    EXPECT_FALSE(same(loaded, undone, kRedo)) << "Redo can act now";
    user.key(XK_z, ControlMask);  // the load itself
    const Image back = editor.nextFrame();
    EXPECT_TRUE(same(fresh, back, kUndo)) << "Undo looks able with nothing to undo";
    EXPECT_TRUE(same(fresh, back, kName));
}

}  // namespace
}  // namespace uitest
