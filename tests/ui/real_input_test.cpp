// Dorv's editor driven as a user drives it in a host: the pointer and keys go
// through the X server (XTEST) to the editor embedded in the test's host
// window, and the host checks the plug-in's contract as a strict host does.
#include <gtest/gtest.h>

#include "live_editor.h"
#include "x11_fixture.h"

#include <X11/keysym.h>

#include <clap/ext/params.h>

#include <cmath>
#include <string>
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

}  // namespace
}  // namespace uitest
