// Dorv's editor driven through the X server while an audio thread plays
// blocks through the plug-in, as in a DAW: the values reach the host with the
// blocks, and a strict host stays content throughout.
#include <gtest/gtest.h>

#include "live_editor.h"

#include <X11/keysym.h>

namespace uitest {
namespace {

using dorvtest::kDelta;
using dorvtest::kDirection;
using dorvtest::kHitsOnly;

struct Spot {
    const char* name;
    int x, y;
};

// One click on each switch (and Dice, Undo and A/B, which change several
// values at once) while playing: the host sees the new values through the
// blocks' events and is never told of a change it has not seen.
TEST(RealInputPlaying, SwitchClicksReachTheHostWithTheBlocksAndNoEarlyRescan) {
    LiveEditor editor({.audio = true});
    ASSERT_TRUE(editor.ok());
    const Spot spots[] = {{"Up", 444, 442},   {"Hits Only", 728, 442}, {"Delta", 924, 442},
                          {"Dice", 774, 24},  {"Undo", 546, 24},       {"A/B", 660, 24},
                          {"Down", 164, 442}, {"A/B", 660, 24}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        editor.user.click(spot.x, spot.y);
        editor.settle(6);
        for (clap_id id : {kDirection, kHitsOnly, kDelta})
            EXPECT_EQ(editor.contract().seen(id), editor.value(id)) << "parameter " << id;
    }
}

// A project the host loads, active or not, reaches the host as a rescan of
// the values, which a strict host accepts: it re-reads them all.
TEST(RealInputPlaying, AStateTheHostLoadsIsRescannedAsValues) {
    for (const bool audio : {false, true}) {
        SCOPED_TRACE(audio ? "playing" : "inactive");
        LiveEditor editor({.audio = audio});
        ASSERT_TRUE(editor.ok());
        const auto saved = editor.dorv->saveState();
        ASSERT_TRUE(saved);
        editor.user.click(444, 442);  // Up
        editor.user.click(728, 442);  // Hits Only
        ASSERT_TRUE(editor.dorv->loadState(*saved));
        editor.settle(6);
        for (clap_id id : {kDirection, kHitsOnly, kDelta})
            EXPECT_EQ(editor.contract().seen(id), editor.value(id)) << "parameter " << id;
        EXPECT_EQ(editor.value(kDirection), 0.0);
    }
}

}  // namespace
}  // namespace uitest
