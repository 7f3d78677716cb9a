// Undo, redo, A/B, Dice and Mutate, and the history's limits.
#include "test_product.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;

// One knob turn as the editor makes it: press, gesture, release.
void turn(Product& product, uint32_t id, double v) {
    // The change is the outer bracket and the gesture the inner one, so the value is set while
    // both are open and the whole turn counts as one undo step. A turn to the value the parameter
    // already has records nothing.
    product.beginChange();
    product.beginGesture(id);
    product.setFromEditor(id, v);
    product.endGesture(id);
    product.finishChange();
}

// The amount starts at 50. The first turn, 50 to 10, is a step; the second, 10 to 10, is not, nor
// is a press and release with nothing in between. The count therefore stays at 1.
TEST(History, AChangeRecordsOneStepAndAClickWithoutChangeNone) {
    kithost::Host host;
    Product product(host.clap());
    turn(product, kAmount, 10);
    EXPECT_EQ(product.history().undoCount(), 1u);
    turn(product, kAmount, 10);
    product.beginChange();
    product.finishChange();
    EXPECT_EQ(product.history().undoCount(), 1u);
    product.endChange();  // unbalanced: ignored
    // One undo goes straight back to 50, which shows that the single recorded step was the first
    // turn and that the stray endChange left it alone.
    product.undo();
    EXPECT_EQ(product.value(kAmount), 50);
    // An undo moves values without the editor's gestures, so the host is asked to read them again.
    EXPECT_EQ(host.calls().rescanFlags.back(), uint32_t(CLAP_PARAM_RESCAN_VALUES));
}

TEST(History, NestedChangesAreOneStep) {
    kithost::Host host;
    Product product(host.clap());
    product.beginChange();  // the press; two gestures follow before the release
    for (auto [id, v] : {std::pair{kAmount, 10.0}, std::pair{kShape, 2.0}}) {
        product.beginGesture(id);
        product.setFromEditor(id, v);
        product.endGesture(id);
    }
    // Ending a gesture does not close the change around it: until the outer endChange the history
    // stays empty, although both values have already moved.
    EXPECT_EQ(product.history().undoCount(), 0u);
    product.endChange();
    EXPECT_EQ(product.history().undoCount(), 1u);
    // The one step holds the state before the press, so a single undo takes back both parameters.
    product.undo();
    EXPECT_EQ(product.value(kAmount), 50);
    EXPECT_EQ(product.value(kShape), 0);
}

TEST(History, OnlyTheLast64ChangesCanBeUndone) {
    kithost::Host host;
    Product product(host.clap());
    // Each step keeps the value from before its turn, so the 70 turns leave behind 50, 1, 2, up to
    // 69.
    for (int i = 1; i <= 70; ++i) turn(product, kAmount, i);
    EXPECT_EQ(product.history().undoCount(), 64u);
    for (int i = 0; i < 100; ++i) product.undo();
    // The limit of 64 drops the six oldest states, 50 and 1 to 5, so the oldest one left is 6. The
    // 36 undos beyond the 64th do nothing and add nothing to redo.
    EXPECT_EQ(product.value(kAmount), 6);
    EXPECT_EQ(product.history().redoCount(), 64u);
}

TEST(History, UndoRedoAndANewChangeAfterUndo) {
    kithost::Host host;
    Product product(host.clap());
    product.undo();  // empty: nothing
    EXPECT_EQ(product.history().redoCount(), 0u);
    // Loading a preset is a step like a knob turn. With the turn after it there are two: 50 to 80
    // by "Bright", then 80 to 1 by hand.
    ASSERT_TRUE(product.loadPreset("Bright"));
    turn(product, kAmount, 1);
    product.undo();
    EXPECT_EQ(product.value(kAmount), 80);
    product.undo();
    EXPECT_EQ(product.value(kAmount), 50);
    // The preset's name belongs to the recorded state: it goes when the load is undone and comes
    // back with the redo below.
    EXPECT_EQ(product.currentPresetName(), "");
    product.undo();  // nothing left: redo stays as it was
    EXPECT_EQ(product.history().redoCount(), 2u);
    product.redo();
    EXPECT_EQ(product.value(kAmount), 80);
    EXPECT_EQ(product.value(kFrequency), 5000);
    EXPECT_EQ(product.currentPresetName(), "Bright");
    turn(product, kShape, 2);
    // A new change after an undo drops what could still be redone, here the turn to 1. The redo
    // that follows finds nothing and leaves the shape at 2.
    EXPECT_FALSE(product.canRedo());
    product.redo();
    EXPECT_EQ(product.value(kShape), 2);
}

TEST(History, AnUndoPressedInsideAnOpenChangeRecordsNothing) {
    kithost::Host host;
    Product product(host.clap());
    turn(product, kAmount, 10);
    product.beginChange();  // the press on the Undo button
    product.undo();
    // The value was 10 at the press and is 50 at the release, which would normally count as a
    // change. Recording it would put the undone state back on the undo side and empty redo, so the
    // undo has to cancel the open change.
    product.finishChange();  // its release
    EXPECT_EQ(product.value(kAmount), 50);
    EXPECT_FALSE(product.canUndo());
    EXPECT_TRUE(product.canRedo());
}

TEST(History, ExtraTextsTakePartAndAreSharedBetweenNeighbours) {
    kithost::Host host;
    Product product(host.clap());
    product.note = "long text";
    turn(product, kAmount, 10);
    turn(product, kAmount, 20);
    const kit::Snapshot now = product.takeSnapshot();
    ASSERT_EQ(now.extras.size(), 1u);
    // This compares the shared pointers, not the characters: the present state and the newest step
    // hold the very same string, so a long text is not stored again for each knob turn.
    EXPECT_EQ(now.extras[0].second, product.history().newestUndo()->extras[0].second);

    // Only the text differs between press and release, no parameter does, and that is enough for a
    // step.
    product.beginChange();
    product.note = "changed";
    product.endChange();
    EXPECT_EQ(product.history().undoCount(), 3u);
    const int loads = product.extraTextLoads;
    product.undo();
    EXPECT_EQ(product.note, "long text");
    EXPECT_EQ(product.extraTextLoads, loads + 1);
    product.undo();  // the texts did not change: not handed over again
    EXPECT_EQ(product.extraTextLoads, loads + 1);
}

TEST(History, TheByteBudgetKeepsTheNewestEntry) {
    using Snapshot = kit::Snapshot;
    // Each extra is stored under the one-byte key "k", so an entry costs its text, one byte for
    // each key, and the bytes of those values that no other entry already holds.
    auto snapshot = [](std::string text, std::vector<Snapshot::SharedText> values) {
        kit::Snapshot s;
        s.text = std::move(text);
        for (auto& v : values) s.extras.emplace_back("k", v);
        return s;
    };
    const auto big = std::make_shared<const std::string>(100, 'x');
    kit::ChangeHistory history(250);
    history.push(snapshot("a", {big}));
    history.push(snapshot("b", {big}));  // shares the value: costs 1 + 1
    // Entry "a" costs 1 + 1 + 100 = 102 and "b" adds only its text and key, 2, which makes 104.
    EXPECT_EQ(history.cost(), 101u + 1u + 2u);
    history.push(snapshot("c", {std::make_shared<const std::string>(100, 'y')}));
    EXPECT_EQ(history.undoCount(), 3u);  // 104 + 102 = 206
    history.push(snapshot("d", {std::make_shared<const std::string>(100, 'z')}));
    // With "d" the sum is 206 + 102 = 308, over the budget of 250. Dropping "a" frees just 2
    // bytes, because "b" still holds the shared value; only when "b" goes too does the sum fall to
    // 204.
    EXPECT_EQ(history.undoCount(), 2u);  // the oldest two went
    EXPECT_EQ(history.cost(), 204u);
    history.push(snapshot(std::string(1000, 'e'), {}));
    EXPECT_EQ(history.undoCount(), 1u);  // too big alone, but the newest stays
    EXPECT_EQ(history.newestUndo()->text.size(), 1000u);
}

TEST(History, ABSwitchKeepsEachSlotsSettingAndHistory) {
    kithost::Host host;
    Product product(host.clap());
    turn(product, kAmount, 10);
    product.switchAB();  // the first switch keeps the sound
    EXPECT_TRUE(product.slotB());
    EXPECT_EQ(product.value(kAmount), 10);
    EXPECT_FALSE(product.canUndo()) << "the new slot starts with an empty history";
    // Slot B starts from A's sound, 10, and this turn is the first step in B's own history.
    turn(product, kAmount, 90);
    product.switchAB();
    EXPECT_FALSE(product.slotB());
    EXPECT_EQ(product.value(kAmount), 10);
    product.undo();  // A's own history
    EXPECT_EQ(product.value(kAmount), 50);
    product.switchAB();
    // Undoing in slot A did not touch B, which still has 90 and its one step back to 10.
    EXPECT_EQ(product.value(kAmount), 90);
    product.undo();
    EXPECT_EQ(product.value(kAmount), 10);
}

TEST(History, CopyToOtherCanBeUndoneInTheOtherSlot) {
    kithost::Host host;
    Product product(host.clap());
    product.switchAB();
    turn(product, kAmount, 30);  // B holds 30
    product.switchAB();          // A active
    turn(product, kAmount, 70);
    // Copying leaves the active slot as it is and records the other slot's old setting, 30, in
    // that slot's history. That is why the undo after the switch gives 30 and not the 50 that B
    // began with.
    product.copyToOther();  // B = 70
    EXPECT_FALSE(product.slotB());
    EXPECT_EQ(product.value(kAmount), 70);
    product.switchAB();
    EXPECT_EQ(product.value(kAmount), 70);
    product.undo();
    EXPECT_EQ(product.value(kAmount), 30);
}

TEST(History, DiceAndMutateAreOneStepEachWithAFreshSeed) {
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.loadPreset("Dark"));
    product.dice();
    EXPECT_EQ(product.currentPresetName(), "");
    // Loading "Dark" was the first step and the dice the second. The three undos at the end
    // therefore stop at the loaded preset and do not go back before it.
    EXPECT_EQ(product.history().undoCount(), 2u);
    product.mutateSetting();
    EXPECT_EQ(product.history().undoCount(), 3u);
    product.dice();
    EXPECT_EQ(product.history().undoCount(), 4u);
    ASSERT_EQ(product.seeds.size(), 3u);
    // This fails only if all three seeds are equal; a chance match between two of them is
    // accepted.
    EXPECT_FALSE(product.seeds[0] == product.seeds[1] && product.seeds[1] == product.seeds[2]);
    // The values reached the host as events.
    kithost::OutputEventList out;
    // The value events wait in the product until the host calls in. A flush without an input list
    // is enough to hand them over.
    product.flush(nullptr, out.clap());
    EXPECT_EQ(out.paramValues().size(), 4u + 1u + 4u);
    product.undo();
    product.undo();
    product.undo();
    EXPECT_EQ(product.value(kAmount), 20);
    EXPECT_EQ(product.currentPresetName(), "Dark");
}

}  // namespace

namespace {

// Host values as one process call brings them: (id, value) pairs, inside a
// host gesture on the first id when `gesture`.
void hostSets(Rig& rig, std::initializer_list<std::pair<uint32_t, double>> values,
              bool gesture = false) {
    kithost::InputEventList in;
    if (gesture) in.gestureBegin(0, values.begin()->first);
    for (auto [id, v] : values) in.paramValue(0, id, v);
    if (gesture) in.gestureEnd(1, values.begin()->first);
    kithost::OutputEventList out;
    rig.process(out, &in);
}

// A host's preset menu sets several values in one call: one step, named
// after the factory preset whose values they are; the host is asked for the
// main-thread callback that records it.
TEST(History, AHostsPresetLoadIsOneStepNamedAfterTheFactoryPresetItSets) {
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    turn(product, kAmount, 10);
    host.clearCalls();
    hostSets(rig, {{kAmount, 80}, {kFrequency, 5000}, {kShape, 1}});  // "Bright"
    EXPECT_TRUE(host.takeCallbackRequest());
    product.clapPlugin()->on_main_thread(product.clapPlugin());
    EXPECT_EQ(product.history().undoCount(), 2u);
    EXPECT_EQ(product.currentPresetName(), "Bright");
    product.undo();
    EXPECT_EQ(product.value(kAmount), 10);
    EXPECT_EQ(product.currentPresetName(), "");
    product.redo();
    EXPECT_EQ(product.value(kFrequency), 5000);
    EXPECT_EQ(product.currentPresetName(), "Bright");

    // Values no factory preset has leave the name as it was; through flush
    // (the host not processing) a load counts the same.
    kithost::OutputEventList out;
    kithost::InputEventList in;
    in.paramValue(0, kAmount, 81);
    in.paramValue(0, kShape, 2);
    product.flush(in.clap(), out.clap());
    product.noticeHostChanges();
    EXPECT_EQ(product.history().undoCount(), 3u);
    EXPECT_EQ(product.currentPresetName(), "Bright");
}

// What is no preset load records nothing: one value a call (automation, the
// host's own slider), values inside a host gesture, values it already had.
TEST(History, HostChangesThatAreNoPresetLoadRecordNothing) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<uint32_t, double>> values;
        bool gesture;
    };
    const Case cases[] = {
        {"one value", {{kAmount, 80}}, false},
        {"in a gesture", {{kAmount, 80}, {kFrequency, 5000}, {kShape, 1}}, true},
        {"unchanged", {{kAmount, 50}, {kFrequency, 1000}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kithost::Host host;
        Product product(host.clap());
        Rig rig(product);
        hostSets(rig, c.values, c.gesture);
        product.noticeHostChanges();
        EXPECT_EQ(product.history().undoCount(), 0u);
        EXPECT_EQ(product.currentPresetName(), "");
        EXPECT_FALSE(host.takeCallbackRequest());
    }
}

// Loads that follow each other closely (automation of several parameters)
// are one step; then a change of the user's is a step of its own.
TEST(History, HostLoadsInQuickSuccessionAreOneStep) {
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    for (int i = 1; i <= 20; ++i) {
        hostSets(rig, {{kAmount, 50.0 + i}, {kFrequency, 1000.0 + i}});
        product.noticeHostChanges();
    }
    EXPECT_EQ(product.history().undoCount(), 1u);
    turn(product, kShape, 2);
    EXPECT_EQ(product.history().undoCount(), 2u);
    product.undo();
    product.undo();
    EXPECT_EQ(product.value(kAmount), 50);
    EXPECT_EQ(product.value(kFrequency), 1000);
}

}  // namespace
