// Dorv's panels in the embedded editor: what the snapshot shows, and a knob
// dragged with the pointer as a host sees it.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "png.h"
#include "support/dorv.h"
#include "x11_fixture.h"

#include <X11/keysym.h>
#include <clap/events.h>
#include <clap/ext/gui.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return testsupport::scratchFolder("dorv-controls", name);
}

using testsupport::Env;

// The editor embedded in an unmapped parent; pointer and keys arrive as X
// events sent to the editor's own window.
struct Editor {
    HostWindow host;
    dorvtest::Dorv dorv;
    ::Window child = 0;

    bool open() {
        if (!dorv->guiCreate(CLAP_WINDOW_API_X11, false)) return false;
        clap_window w = {CLAP_WINDOW_API_X11, {}};
        w.x11 = host.window;
        const bool embedded = dorv->guiExt()->set_parent(dorv->plugin(), &w);
        pinGlDriver();
        if (!embedded || host.children().size() != 1) return false;
        child = host.children()[0];
        ticks(2);
        return true;
    }
    ~Editor() {
        if (dorv->hasGui()) dorv->guiDestroy();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    bool waitFor(const fs::path& file) {
        for (int i = 0; i < 150 && !fs::exists(file); ++i) ticks(1);
        ticks(1);
        return fs::exists(file);
    }
    void send(XEvent& e, long mask) {
        XSendEvent(host.display, child, False, mask, &e);
        XFlush(host.display);
        ticks(2);  // the editor reads X events on one tick and acts on them by the next
    }
    void button(int type, int x, int y, unsigned long time, unsigned state = 0) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = host.display;
        e.xbutton.window = child;
        e.xbutton.root = DefaultRootWindow(host.display);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.state = state;
        e.xbutton.time = time;
        e.xbutton.same_screen = True;
        send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    void move(int x, int y, unsigned long time) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.display = host.display;
        e.xmotion.window = child;
        e.xmotion.root = DefaultRootWindow(host.display);
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.state = Button1Mask;
        e.xmotion.time = time;
        e.xmotion.same_screen = True;
        send(e, PointerMotionMask | Button1MotionMask);
    }
    void ctrlKey(KeySym key) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = host.display;
        e.xkey.window = child;
        e.xkey.root = DefaultRootWindow(host.display);
        e.xkey.state = ControlMask;
        e.xkey.keycode = XKeysymToKeycode(host.display, key);
        e.xkey.same_screen = True;
        send(e, KeyPressMask);
    }
};

bool near(const unsigned char* p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// Pixels in the given area close to an RGB colour.
int pixelsNear(const Image& shot, int x0, int y0, int x1, int y1, uint32_t rgb, int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += near(shot.at(x, y), rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, tolerance);
    return n;
}
// Pixels close to the "tone" accent.
int accentPixels(const Image& shot, int x0, int y0, int x1, int y1) {
    return pixelsNear(shot, x0, y0, x1, y1, 0xEDB793, 24);
}

TEST(DorvPanels, DefaultEditorShowsTheFieldsKnobsAndKeys) {
    const fs::path dir = scratch("default");
    Env frames("KIT_SHOT_FRAMES", dir.string());
    Editor editor;
    ASSERT_TRUE(editor.open());
    ASSERT_TRUE(editor.waitFor(dir / "frame-00002.png"));
    const Image shot = readPng((dir / "frame-00002.png").string());
    ASSERT_EQ(shot.width, 1000);
    ASSERT_EQ(shot.height, 600);
    EXPECT_TRUE(near(shot.at(8, 300), 18, 17, 16));        // background left of the fields
    EXPECT_TRUE(near(shot.at(500, 415), 27, 25, 23));      // the "Zap" field's face
    EXPECT_TRUE(near(shot.at(600, 490), 18, 17, 16));      // the gap between "Zap" and "Hits"
    EXPECT_TRUE(near(shot.at(162, 509), 42, 39, 36));      // Amount's cap
    EXPECT_TRUE(near(shot.at(162, 547), 5, 5, 5));         // Amount's value box
    EXPECT_GT(accentPixels(shot, 24, 426, 306, 456), 20);  // "Down" is selected: lamp lit
    EXPECT_EQ(accentPixels(shot, 314, 426, 584, 456), 0);  // "Up" is not
    // Mix at 100 % shows a full arc, Sensitivity at 50 % about half of one.
    const int mix = accentPixels(shot, 872, 485, 976, 533);
    const int sensitivity = accentPixels(shot, 616, 485, 840, 533);
    EXPECT_GT(mix, 150);
    EXPECT_NEAR(double(sensitivity) / mix, 0.5, 0.15);
}

TEST(DorvPanels, AKnobDraggedWithThePointerIsOneGestureAndOneUndoStep) {
    Editor editor;
    ASSERT_TRUE(editor.open());
    kithost::OutputEventList out;
    kithost::InputEventList none;
    editor.dorv->flush(none, out);
    out.clear();

    // Amount's dial centre is (162, 509); 55 units up is a quarter of the range.
    editor.button(ButtonPress, 162, 509, 1000);
    for (int i = 1; i <= 5; ++i) editor.move(162, 509 - 11 * i, 1000 + 20 * i);
    editor.button(ButtonRelease, 162, 454, 1200);
    EXPECT_NEAR(*editor.dorv->paramValue(0), 75.0, 1e-9);

    editor.dorv->flush(none, out);
    std::vector<uint16_t> kinds;
    for (uint32_t i = 0; i < out.size(); ++i) kinds.push_back(out.get(i)->type);
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(kinds.front(), CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(kinds.back(), CLAP_EVENT_PARAM_GESTURE_END);
    const auto values = out.eventsOf<clap_event_param_value>(CLAP_EVENT_PARAM_VALUE);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.back().param_id, 0u);
    EXPECT_NEAR(values.back().value, 75.0, 1e-9);

    editor.ctrlKey(XK_z);  // one undo undoes the whole drag
    EXPECT_NEAR(*editor.dorv->paramValue(0), 50.0, 1e-9);
    editor.ctrlKey(XK_y);
    EXPECT_NEAR(*editor.dorv->paramValue(0), 75.0, 1e-9);
    EXPECT_EQ(xErrors(), 0);
}

TEST(DorvPanels, DoubleClickOnAValueBoxOpensTheEntryThere) {
    const fs::path dir = scratch("edit");
    Env edit("KIT_SHOT_EDIT", (dir / "edit.png").string());
    Editor editor;
    ASSERT_TRUE(editor.open());
    // Mix's value box: centred at x 924, from y 537 to 557.
    editor.button(ButtonPress, 924, 547, 5000);
    editor.button(ButtonRelease, 924, 547, 5050);
    editor.button(ButtonPress, 924, 547, 5150);
    editor.button(ButtonRelease, 924, 547, 5200);
    ASSERT_TRUE(editor.waitFor(dir / "edit.png"));
    const Image shot = readPng((dir / "edit.png").string());
    ASSERT_EQ(shot.width, 1000);
    // The proposed text is selected (dim accent behind it) and the box outlined.
    EXPECT_GT(pixelsNear(shot, 904, 537, 944, 557, 0x2F2017, 4), 100);
    EXPECT_GT(accentPixels(shot, 900, 536, 948, 539), 30);
    EXPECT_NEAR(*editor.dorv->paramValue(6), 100.0, 1e-9);  // the double click changed nothing
}

}  // namespace
}  // namespace uitest
