/*
 * Sends pointer, button and key input to the X server through XTEST and, after each event, polls
 * the server's own state until the event shows there. Every gesture is built from move, press,
 * release and stroke, which each wait in this way, so the steps take effect in the order written.
 * click, doubleClick, drag, wheel and key end by calling settle_; the smaller steps leave that to
 * their caller. The constructor only records whether XTEST is there, so callers ask available()
 * before the first gesture.
 */
#include "xtest_user.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <utility>

namespace uitest {
namespace {

constexpr unsigned long kModifierKeys[][2] = {{ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L}};

}  // namespace

XTestUser::XTestUser(Display* display, std::function<void()> settle)
    : display_(display), settle_(std::move(settle)) {
    int event = 0, error = 0, major = 0, minor = 0;
    available_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

// The server queues XTEST input and handles it in its own time: wait until
// its state shows the input handled (and so delivered to the windows).
void XTestUser::waitUntil(const std::function<bool()>& handled) {
    // False keeps events already queued for this client instead of discarding them.
    XSync(display_, False);
    // After 500 tries, at least half a second, it returns anyway, so input that never shows cannot
    // hang the test.
    for (int i = 0; i < 500 && !handled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

XTestUser::Pointer XTestUser::pointer() const {
    ::Window root = 0, child = 0;
    Pointer p;
    int x = 0, y = 0;
    // Only the root-window position is kept, since move() compares against root coordinates.
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &p.x, &p.y, &x, &y,
                  &p.mask);
    return p;
}

bool XTestUser::keyDown(unsigned keycode) const {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // One bit per keycode: keycode 38 is bit 6 of byte 4.
    return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

void XTestUser::move(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), originX_ + x, originY_ + y, 0);
    waitUntil([&] {
        const Pointer p = pointer();
        return p.x == originX_ + x && p.y == originY_ + y;
    });
}

void XTestUser::press(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, 0);
    // Button3 shifts Button1Mask by two, which gives Button3Mask.
    waitUntil([&] { return (pointer().mask & (Button1Mask << (button - 1))) != 0; });
}

void XTestUser::release(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, 0);
    waitUntil([&] { return (pointer().mask & (Button1Mask << (button - 1))) == 0; });
}

void XTestUser::click(int x, int y, unsigned button) {
    move(x, y);
    press(button);
    release(button);
    settle_();
}

void XTestUser::doubleClick(int x, int y) {
    move(x, y);
    for (int i = 0; i < 2; ++i) {
        press();
        release();
    }
    settle_();
}

void XTestUser::drag(int x0, int y0, int x1, int y1, unsigned modifiers, int steps) {
    move(x0, y0);
    hold(modifiers);
    press();
    settle_();
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly: 70 pixels in 4 steps gives
        // 17, 35, 52 and 70.
        move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        settle_();
    }
    release();
    letGo(modifiers);
    settle_();
}

void XTestUser::wheel(int x, int y, int notches, unsigned modifiers) {
    move(x, y);
    hold(modifiers);
    // X reports the vertical wheel as buttons 4 and 5, so -2 notches become two clicks of Button5.
    const unsigned button = notches > 0 ? Button4 : Button5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        press(button);
        release(button);
    }
    letGo(modifiers);
    settle_();
}

void XTestUser::stroke(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, 0);
    waitUntil([&] { return keyDown(keycode) == down; });
}

void XTestUser::hold(unsigned modifiers) {
    for (const auto& [mask, sym] : kModifierKeys)
        if (modifiers & mask) stroke(XKeysymToKeycode(display_, sym), true);
}

void XTestUser::letGo(unsigned modifiers) {
    for (const auto& [mask, sym] : kModifierKeys)
        if (modifiers & mask) stroke(XKeysymToKeycode(display_, sym), false);
}

void XTestUser::key(unsigned long keysym, unsigned modifiers) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    // The layout's second level (Shift) where the symbol is not on the first.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym) modifiers |= ShiftMask;
    hold(modifiers);
    stroke(code, true);
    stroke(code, false);
    letGo(modifiers);
    settle_();
}

void XTestUser::type(std::string_view text) {
    // Latin-1 keysyms equal their character codes; the unsigned cast keeps bytes above 127 from
    // turning negative.
    for (const char c : text) key(c == ' ' ? XK_space : static_cast<unsigned char>(c));
}

}  // namespace uitest
