// The Window's input rules on a View of probes, with a fake window and plug-in.
#include "probe_widget.h"

#include "kit/ui/toolkit/editor_input.h"
#include "kit/ui/platform/pugl.h"
#include "kit/ui/toolkit/view.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// Notes what the input code asks of the plug-in, in order. Sizes go to their own list, so calls
// stays empty during a resize, and paramMenu hands out the same prepared menu for every id.
struct FakeHost : InputHost {
    bool canResize = true;
    Strings calls;
    std::vector<std::pair<uint32_t, uint32_t>> resizes;
    std::vector<MenuItem> menu;

    bool resizable() const override { return canResize; }
    void beginChange() override { calls.push_back("begin"); }
    void finishChange() override { calls.push_back("finish"); }
    void undo() override { calls.push_back("undo"); }
    void redo() override { calls.push_back("redo"); }
    void requestResize(uint32_t w, uint32_t h) override { resizes.emplace_back(w, h); }
    std::vector<MenuItem> paramMenu(uint32_t id) override {
        calls.push_back("menu " + std::to_string(id));
        return menu;
    }
    void grabFocus() override { calls.push_back("grab"); }
    void returnFocus() override { calls.push_back("return"); }
    void requestPaste() override { calls.push_back("paste"); }
};

constexpr Modifiers kNone{};
// The second field is Ctrl and the first is Shift.
constexpr Modifiers kCtrl{false, true};
constexpr Modifiers kCtrlShift{true, true};

// The probe covers only the top left 200 x 200 of a 400 x 300 view, so a point such as (300, 250)
// hits no widget. The view and the host are declared before the input, which is built from them.
// The View owns the probe; the pointer here only looks at it.
struct InputTest : ::testing::Test {
    View view;
    FakeHost host;
    EditorInput input{view, host};
    Probe* probe;
    InputTest() {
        view.reset({400, 300});
        probe = view.add(std::make_unique<Probe>(Rect{0, 0, 200, 200}));
    }
    // Only the press carries a time, so double clicks are timed from press to press.
    void click(double x, double y, double t) {
        input.buttonPress(Button::Left, x, y, t, kNone);
        input.buttonRelease(Button::Left, x, y, kNone);
    }
};

// Both limits are exclusive: 0.35 s or 4 units is already too much. Each axis is checked by
// itself, as 3.9 by 3.9 still counts although the straight distance is about 5.5.
TEST_F(InputTest, DoubleClickNeedsTimeAndDistanceBelowTheLimits) {
    struct Case {
        double dt;
        float dx, dy;
        bool isDouble;
    } cases[] = {
        {0.34, 3.9f, 3.9f, true},  {0.34, 4.0f, 0.0f, false}, {0.34, 0.0f, 4.0f, false},
        {0.35, 0.0f, 0.0f, false}, {0.10, -3.9f, 0.0f, true},
    };
    double t = 10.0;
    for (const Case& c : cases) {
        probe->log.clear();
        click(50, 50, t);
        click(50 + c.dx, 50 + c.dy, t + c.dt);
        // The log reads press, release, second press, release, so entry 2 tells how the second
        // press was taken.
        EXPECT_EQ(probe->log[2], c.isDouble ? "double" : "press") << c.dt << " " << c.dx;
        // Ten seconds on, the next case's first click cannot pair with this case's last.
        t += 10.0;
    }
}

TEST_F(InputTest, ThirdQuickClickIsASingleClickAndPositionsScale) {
    input.scale = 2.0;  // pixels in, view units out: 7 px apart is 3.5 units
    click(100, 100, 1.0);
    click(107, 100, 1.1);
    // This click is 0.1 s and 3.5 units from the one before, near enough for a double, but that
    // one already ended a pair, so counting starts afresh.
    click(100, 100, 1.2);
    EXPECT_EQ(probe->log, (Strings{"press", "release", "double", "release", "press", "release"}));
}

TEST_F(InputTest, PressesAreBracketedAsChanges) {
    click(10, 10, 1.0);
    EXPECT_EQ(host.calls, (Strings{"begin", "finish"}));
    // Other buttons do nothing on press.
    input.buttonPress(Button::Middle, 10, 10, 2.0, kNone);
    // The count stays at 2, so neither button opened a change. The right button acts on its
    // release instead.
    input.buttonPress(Button::Right, 10, 10, 2.0, kNone);
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(InputTest, GripDragAsksForSizesInPixelsOnlyWhenResizable) {
    input.scale = 1.5;  // view 400 x 300 is 600 x 450 pixels
    input.buttonPress(Button::Left, 590, 440, 1.0, kNone);
    EXPECT_TRUE(input.resizing());
    EXPECT_TRUE(host.calls.empty());  // the View sees nothing
    // The pointer moved by 100 and 30 pixels since the press, so 600 x 450 becomes 700 x 480. The
    // size follows the movement, not the pointer's own position, and the corner does not jump to
    // the pointer.
    input.pointerMove(690, 470, kNone);
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes[0], (std::pair<uint32_t, uint32_t>{700, 480}));
    input.buttonRelease(Button::Left, 690, 470, kNone);
    EXPECT_FALSE(input.resizing());
    EXPECT_TRUE(host.calls.empty());

    host.canResize = false;
    // The same press now goes to the View as an ordinary one, and so opens a change even though no
    // probe lies there.
    input.buttonPress(Button::Left, 590, 440, 2.0, kNone);
    EXPECT_FALSE(input.resizing());
    EXPECT_EQ(host.calls, Strings{"begin"});
}

TEST_F(InputTest, UndoAndRedoKeysOnlyWhileNotTyping) {
    input.key('z', kCtrl);
    input.key('Z', kCtrlShift);
    input.key('y', kCtrl);
    input.key('v', kCtrl);  // nothing to paste into
    EXPECT_EQ(host.calls, (Strings{"undo", "redo", "redo"}));

    // While an entry is open, Ctrl+Z must not reach the plug-in's undo, and Ctrl+V asks the host
    // for the clipboard. The text arrives later through paste().
    view.edit(probe);
    host.calls.clear();
    input.key('z', kCtrl);
    EXPECT_TRUE(host.calls.empty());
    input.key('v', kCtrl);
    EXPECT_EQ(host.calls, Strings{"paste"});
    // The comma becomes a decimal point and the three bytes of the euro sign are dropped, which
    // leaves 12.5.
    input.paste("12,5\xe2\x82\xac");
    EXPECT_EQ(view.entry().text, "12.5");
    input.key(PUGL_KEY_BACKSPACE, kCtrl);  // other Ctrl keys act as plain keys
    EXPECT_EQ(view.entry().text, "12.");
    // Return commits the text as it stands, trailing point included, and ends the entry.
    input.key('\r', kNone);
    EXPECT_EQ(probe->committed, Strings{"12."});
    input.paste("ignored");  // not editing any more
    EXPECT_EQ(view.editing(), nullptr);
}

// Each Escape does one thing: the first leaves help mode, the next closes the menu, and only the
// third reaches the probe.
TEST_F(InputTest, FirstEscapeClosesMenuOrHelpOnlySecondReachesTheKeyOwner) {
    probe->keys = true;
    view.helpMode = true;
    input.key(PUGL_KEY_ESCAPE, kNone);
    EXPECT_FALSE(view.helpMode);
    EXPECT_TRUE(probe->commands.empty());
    // A menu without items still counts as open and uses up an Escape.
    view.openMenu({}, {0, 0});
    input.key(PUGL_KEY_ESCAPE, kNone);
    EXPECT_EQ(view.menu(), nullptr);
    EXPECT_TRUE(probe->commands.empty());
    input.key(PUGL_KEY_ESCAPE, kNone);
    EXPECT_EQ(probe->commands, std::vector<KeyCommand>{KeyCommand::Escape});

    // Without a key owner, keys go nowhere.
    probe->keys = false;
    input.key(PUGL_KEY_UP, kNone);
    EXPECT_EQ(probe->commands.size(), 1u);
    probe->keys = true;
    for (uint32_t k :
         {uint32_t('\t'), uint32_t(PUGL_KEY_UP), uint32_t(PUGL_KEY_DOWN), uint32_t('a')})
        input.key(k, kNone);
    // The letter a gives no command, so four keys add just three entries.
    EXPECT_EQ(probe->commands, (std::vector<KeyCommand>{KeyCommand::Escape, KeyCommand::Tab,
                                                        KeyCommand::Up, KeyCommand::Down}));
}

TEST_F(InputTest, RightClickOpensTheParameterMenuOrClosesAnOpenOne) {
    host.menu.resize(1);
    host.menu[0].label = "Reset";
    // The host is not even asked for a menu when no parameter lies under the pointer.
    input.buttonRelease(Button::Right, 300, 250, kNone);  // no parameter there
    EXPECT_EQ(view.menu(), nullptr);
    EXPECT_TRUE(host.calls.empty());

    probe->param = 5;
    input.buttonRelease(Button::Right, 20, 30, kNone);
    ASSERT_NE(view.menu(), nullptr);
    EXPECT_EQ(view.menu()->panels()[0].rect.x, 20);
    // The menu is fetched first and the focus taken after it, since an open menu wants keys such
    // as Escape.
    EXPECT_EQ(host.calls, (Strings{"menu 5", "grab"}));
    EXPECT_TRUE(input.focusGrabbed());

    // The click that closes a menu does not open another in its place.
    input.buttonRelease(Button::Right, 300, 250, kNone);  // elsewhere: closes it
    EXPECT_EQ(view.menu(), nullptr);
    // With nothing left that wants keys, the focus goes back to the host.
    EXPECT_FALSE(input.focusGrabbed());
    EXPECT_EQ(host.calls.back(), "return");

    probe->param = 99;  // a parameter whose menu is empty opens nothing
    host.menu.clear();
    input.buttonRelease(Button::Right, 20, 30, kNone);
    EXPECT_EQ(view.menu(), nullptr);
}

TEST_F(InputTest, FocusIsTakenForTypingAndGivenBackAfter) {
    probe->editable = true;
    input.buttonPress(Button::Left, 10, 10, 1.0, kNone);
    input.buttonRelease(Button::Left, 10, 10, kNone);
    // The second press comes 0.1 s after the first at the same spot, which makes it a double
    // click.
    input.buttonPress(Button::Left, 10, 10, 1.1, kNone);  // double: starts the entry
    EXPECT_EQ(view.editing(), probe);
    EXPECT_TRUE(input.focusGrabbed());
    input.text("7");
    input.key('\r', kNone);
    EXPECT_FALSE(input.focusGrabbed());
    // The second begin has no finish because the button is never released. Return gives the focus
    // back by itself.
    EXPECT_EQ(host.calls, (Strings{"begin", "finish", "begin", "grab", "return"}));

    // Focus loss commits the entry.
    view.edit(probe);
    input.text("8");
    // The 8 is kept as if Return had been pressed, so a click into another window does not lose
    // what was typed.
    input.focusLost();
    EXPECT_EQ(probe->committed, (Strings{"7", "8"}));
}

// The flag is cleared by hand before each event, so each check proves that its own event set it.
TEST_F(InputTest, EveryPointerEventMarksTheEditorDirty) {
    input.dirty = false;
    input.pointerMove(1, 1, kNone);
    EXPECT_TRUE(input.dirty);
    input.dirty = false;
    input.scroll(1, 1, 1.0, kNone);
    EXPECT_TRUE(input.dirty);
    EXPECT_EQ(probe->log.back(), "scroll 1");
}

}  // namespace
}  // namespace uitest
