// Event routing through a View of small probe widgets: no window, no GL.
#include "probe_widget.h"

#include "kit/ui/toolkit/view.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

struct ViewTest : ::testing::Test {
    View view;
    ViewTest() { view.reset({400, 300}); }
    Probe* add(Rect r, std::string name = "") {
        return view.add(std::make_unique<Probe>(r, std::move(name)));
    }
};

TEST_F(ViewTest, HitTestingTakesTheLastInteractiveWidgetWithHalfOpenEdges) {
    Probe* below = add({0, 0, 100, 100}, "below");
    Probe* above = add({50, 50, 100, 100}, "above");
    Probe* glass = add({0, 0, 400, 300}, "glass");
    glass->isInteractive = false;
    glass->helpCard = Help{"Glass", "see-through"};

    EXPECT_EQ(view.widgetAt({60, 60}), above);
    EXPECT_EQ(view.widgetAt({49.9f, 49.9f}), below);
    EXPECT_EQ(view.widgetAt({150, 60}), nullptr);  // right edge is outside
    EXPECT_EQ(view.widgetAt({50, 150}), nullptr);  // bottom edge is outside
    EXPECT_EQ(view.widgetAt({0, 0}), below);       // left and top edges inside
    // Not interactive: never hovered or pressed, but still a help target.
    view.pointerMove({300, 250}, false);
    EXPECT_FALSE(glass->hovered);
    EXPECT_EQ(view.helpWidgetAt({300, 250}), glass);

    view.press({60, 60}, false, false);
    EXPECT_EQ(above->log, Strings{"press"});
    EXPECT_TRUE(below->log.empty());
}

TEST_F(ViewTest, CaptureSendsDragsToThePressedWidgetUntilRelease) {
    Probe* a = add({0, 0, 100, 100});
    Probe* b = add({100, 0, 100, 100});
    view.pointerMove({10, 10}, false);
    EXPECT_TRUE(a->hovered);
    view.press({10, 10}, true, false);
    EXPECT_TRUE(a->pressed);
    view.pointerMove({150, 10}, false);  // over b, but a holds the capture
    view.pointerLeft();                  // ignored while captured
    EXPECT_TRUE(a->hovered);
    EXPECT_FALSE(b->hovered);
    view.release();
    EXPECT_FALSE(a->pressed);
    EXPECT_EQ(a->log, (Strings{"hover", "press fine", "drag", "release"}));
    view.pointerMove({150, 10}, false);
    EXPECT_FALSE(a->hovered);
    EXPECT_TRUE(b->hovered);
    view.pointerLeft();
    EXPECT_FALSE(b->hovered);
    EXPECT_EQ(view.hovered(), nullptr);
}

TEST_F(ViewTest, DoubleClickEditsWhenEditableElseCallsDoubleClickElsePresses) {
    Probe* plain = add({0, 0, 100, 100});
    Probe* field = add({100, 0, 100, 100});
    Probe* button = add({200, 0, 100, 100});
    field->editable = true;
    button->doubleClicks = false;

    view.press({10, 10}, false, true);
    EXPECT_EQ(plain->log, Strings{"double"});
    view.release();

    view.press({210, 10}, true, true);
    view.release();
    EXPECT_EQ(button->log, (Strings{"press fine", "release"}));

    view.press({110, 10}, false, true);
    EXPECT_EQ(view.editing(), field);
    EXPECT_EQ(view.pressed(), nullptr);
    EXPECT_TRUE(field->log.empty());
    ASSERT_NE(field->editBuffer, nullptr);
    EXPECT_EQ(*field->editBuffer, "proposed");
}

TEST_F(ViewTest, TypingFollowsTheEntryLimits) {
    Probe* field = add({0, 0, 100, 100});
    struct Case {
        EditLimits limits;
        std::string typed;
        std::string expected;
    } cases[] = {
        {{}, "1,5", "1.5"},                             // comma becomes a point
        {{16, false, false}, "1,5", "1,5"},             // unless asked not to
        {{}, "caf\xc3\xa9!", "caf!"},                   // non-ASCII dropped
        {{}, "abcdefghijklmnopq", "abcdefghijklmnop"},  // the 17th byte dropped
        {{}, "a\nb\tc", "abc"},                         // control bytes dropped
        {{32, true, true}, "a\nb", "a\nb"},             // multiline keeps newlines
        {{3, true, false}, "abcdef", "abc"},
    };
    for (const Case& c : cases) {
        field->limits = c.limits;
        view.edit(field);
        view.textInput(c.typed);
        EXPECT_EQ(view.entry().text, c.expected) << c.typed;
    }
}

TEST_F(ViewTest, FirstBackspaceEmptiesTheProposedText) {
    Probe* field = add({0, 0, 100, 100});
    view.edit(field);
    view.keyCommand(KeyCommand::Backspace);
    EXPECT_EQ(view.entry().text, "");
    view.textInput("42");
    view.keyCommand(KeyCommand::Backspace);
    EXPECT_EQ(view.entry().text, "4");
    // Typing after a fresh start replaces the whole proposal.
    view.edit(field);
    view.textInput("7");
    EXPECT_EQ(view.entry().text, "7");
}

TEST_F(ViewTest, EntryEndsWithCommitOrEscape) {
    Probe* field = add({0, 0, 100, 100});
    Probe* other = add({100, 0, 100, 100});
    field->editable = true;

    // Enter and Tab commit; Escape does not.
    for (KeyCommand k : {KeyCommand::Enter, KeyCommand::Tab, KeyCommand::Escape}) {
        view.edit(field);
        view.textInput("x");
        view.keyCommand(k);
        EXPECT_EQ(view.editing(), nullptr);
        EXPECT_EQ(field->editBuffer, nullptr);
    }
    EXPECT_EQ(field->committed, (Strings{"x", "x"}));

    // A click inside the editable part stays in the entry.
    view.edit(field);
    view.press({10, 10}, false, false);
    EXPECT_EQ(view.editing(), field);
    // A click outside commits and goes nowhere else.
    view.press({110, 10}, false, false);
    EXPECT_EQ(view.editing(), nullptr);
    EXPECT_TRUE(other->log.empty());
    EXPECT_EQ(field->committed.size(), 3u);

    // Focus loss, a menu opening and a reset commit too.
    std::vector<std::string> sink;
    field->commitSink = &sink;
    view.edit(field);
    view.focusLost(true);
    view.edit(field);
    view.openMenu({}, {0, 0});
    view.closeMenu();
    view.edit(field);
    view.reset({400, 300});
    EXPECT_EQ(sink.size(), 3u);
}

TEST_F(ViewTest, HelpModeClicks) {
    Probe* helped = add({0, 0, 100, 100});
    helped->helpCard = Help{"Knob", "turns"};
    Probe* button = add({100, 0, 100, 100});  // no help, like the header's buttons
    view.helpMode = true;

    view.pointerMove({10, 10}, false);
    EXPECT_EQ(view.helpTarget(), helped);
    view.press({10, 10}, false, false);  // a control with help: consumed, help stays
    EXPECT_TRUE(view.helpMode);
    EXPECT_TRUE(helped->log.empty() || helped->log == Strings{"hover"});

    view.press({110, 10}, false, false);  // no help: the click goes through
    EXPECT_EQ(button->log, Strings{"press"});
    view.release();

    view.scroll({10, 10}, 1, false);  // wheel ignored in help mode
    EXPECT_EQ(helped->log, Strings{"hover"});

    view.press({300, 200}, false, false);  // empty space ends help mode
    EXPECT_FALSE(view.helpMode);
    EXPECT_EQ(view.helpTarget(), nullptr);
}

TEST_F(ViewTest, KeyCommandsGoToTheFirstKeyOwner) {
    Probe* first = add({0, 0, 10, 10});
    Probe* second = add({10, 0, 10, 10});
    view.keyCommand(KeyCommand::Up);  // no owner: dropped
    second->keys = true;
    first->keys = true;
    EXPECT_EQ(view.keyOwner(), first);
    view.keyCommand(KeyCommand::Down);
    EXPECT_EQ(first->commands, std::vector<KeyCommand>{KeyCommand::Down});
    EXPECT_TRUE(second->commands.empty());
    // While editing, Up and Down still reach the owner; Enter ends the entry.
    view.edit(second);
    view.keyCommand(KeyCommand::Up);
    view.keyCommand(KeyCommand::Enter);
    EXPECT_EQ(first->commands, (std::vector<KeyCommand>{KeyCommand::Down, KeyCommand::Up}));
    EXPECT_EQ(second->committed.size(), 1u);
}

TEST_F(ViewTest, OpeningAMenuReleasesCaptureAndHoverAndTakesThePointer) {
    Probe* w = add({0, 0, 100, 100});
    w->param = 3;
    EXPECT_EQ(view.parameterAt({10, 10}), std::optional<uint32_t>(3));
    EXPECT_EQ(view.parameterAt({200, 10}), std::nullopt);
    view.pointerMove({10, 10}, false);
    view.press({10, 10}, false, false);
    bool chosen = false;
    std::vector<MenuItem> items(1);
    items[0].label = "Reset";
    items[0].action = [&] { chosen = true; };
    view.openMenu(std::move(items), {10, 10});
    EXPECT_FALSE(w->pressed);
    EXPECT_FALSE(w->hovered);
    EXPECT_EQ(w->log.back(), "release");

    const size_t calls = w->log.size();
    view.pointerMove({20, 20}, false);  // the menu takes moves
    view.scroll({20, 20}, 1, false);    // and the wheel is ignored
    EXPECT_EQ(w->log.size(), calls);
    view.press({20, 22}, false, false);  // on the entry
    EXPECT_TRUE(chosen);
    EXPECT_EQ(view.menu(), nullptr);
    EXPECT_EQ(w->log.size(), calls);
}

TEST_F(ViewTest, ResetClearsStateButKeepsLayersInOrder) {
    Probe* w = add({0, 0, 100, 100});
    view.pointerMove({10, 10}, false);
    view.press({10, 10}, false, false);
    view.helpMode = true;
    Layer* first = view.layer();
    Layer* second = view.layer();
    view.reset({500, 400});
    (void)w;
    EXPECT_EQ(view.pressed(), nullptr);
    EXPECT_EQ(view.hovered(), nullptr);
    EXPECT_TRUE(view.widgets().empty());
    EXPECT_TRUE(view.helpMode);  // help mode survives a reset
    EXPECT_EQ(view.size().width, 500);
    EXPECT_EQ(view.layer(), first);
    EXPECT_EQ(view.layer(), second);
    EXPECT_NE(view.layer(), second);
}

TEST_F(ViewTest, FilesGoToTheWidgetUnderThePointerElseTheLastThatTakesThem) {
    Probe* anywhere = add({0, 0, 100, 100}, "anywhere");
    Probe* alsoAnywhere = add({100, 0, 100, 100}, "also");
    Probe* here = add({200, 0, 100, 100}, "here");
    anywhere->filesAnywhere = alsoAnywhere->filesAnywhere = true;
    here->filesHere = true;
    const std::vector<std::string> files = {"/tmp/a.wav"};

    EXPECT_TRUE(view.filesOver({250, 10}, files));
    EXPECT_EQ(view.fileTarget(), here);
    EXPECT_TRUE(here->fileHover);
    EXPECT_TRUE(view.filesOver({10, 10}, files));  // falls back, last first
    EXPECT_EQ(view.fileTarget(), alsoAnywhere);
    EXPECT_FALSE(here->fileHover);

    view.helpMode = true;  // refused under help mode and menus
    EXPECT_FALSE(view.filesOver({250, 10}, files));
    EXPECT_FALSE(view.dropFiles({250, 10}, files));
    view.helpMode = false;
    view.openMenu({}, {0, 0});
    EXPECT_FALSE(view.filesOver({250, 10}, files));
    view.closeMenu();

    EXPECT_TRUE(view.dropFiles({250, 10}, files));
    EXPECT_EQ(here->dropped, files);
    EXPECT_FALSE(here->fileHover);
    EXPECT_EQ(view.fileTarget(), nullptr);

    here->filesHere = anywhere->filesAnywhere = alsoAnywhere->filesAnywhere = false;
    EXPECT_FALSE(view.dropFiles({250, 10}, files));
}

TEST_F(ViewTest, AnimatingWhenAnyWidgetAnimates) {
    Probe* a = add({0, 0, 1, 1});
    add({1, 0, 1, 1});
    EXPECT_FALSE(view.animating());
    a->anim = true;
    EXPECT_TRUE(view.animating());
}

}  // namespace
}  // namespace uitest
