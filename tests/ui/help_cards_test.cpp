// Help mode's cards for the parts of the editor that are no control of their
// own, as a user points at them in a host (pointer through XTEST).
#include <gtest/gtest.h>

#include "live_editor.h"

namespace uitest {
namespace {

constexpr int kHelpX = 904, kBarY = 24;

// Pixels that differ between two frames below the header.
int differingBelowHeader(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 48; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += a.at(x, y)[0] != b.at(x, y)[0];
    return n;
}

// The zoom button and the grip have cards of their own: pointing at them
// shows another card than the general one (pointing at the header's name),
// and each other than the other's.
TEST(HelpCards, TheZoomButtonAndTheGripExplainThemselves) {
    LiveEditor editor({.frames = true});
    ASSERT_TRUE(editor.ok());
    editor.user.click(kHelpX, kBarY);
    editor.user.move(120, kBarY);
    const Image general = editor.nextFrame();
    editor.user.move(956, kBarY);
    const Image zoom = editor.nextFrame();
    editor.user.move(993, 593);
    const Image grip = editor.nextFrame();
    ASSERT_EQ(general.width, 1000);
    EXPECT_GT(differingBelowHeader(general, zoom), 2000);
    EXPECT_GT(differingBelowHeader(general, grip), 2000);
    EXPECT_GT(differingBelowHeader(zoom, grip), 2000);
}

}  // namespace
}  // namespace uitest
