// A user's hand at the X server: pointer motion, buttons, the wheel and keys
// sent through the XTEST extension, so they reach whatever window is under
// the pointer (or has the focus) exactly as a real mouse and keyboard would.
// After each gesture the user calls `settle`, which lets the editor read and
// act on what arrived.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string_view>

namespace uitest {

class XTestUser {
  public:
    // Positions are relative to `origin` (the editor's top-left corner on the
    // root window).
    XTestUser(Display* display, std::function<void()> settle);

    bool available() const { return available_; }
    void setOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }

    void move(int x, int y);
    void press(unsigned button = Button1);
    void release(unsigned button = Button1);
    // Moves there, presses and releases `button` (Button3: the right button).
    void click(int x, int y, unsigned button = Button1);
    // Two clicks at once: well within any double-click time.
    void doubleClick(int x, int y);
    // Presses at (x0, y0), moves in `steps` to (x1, y1), releases; with
    // `modifiers` (ShiftMask, ControlMask) held throughout.
    void drag(int x0, int y0, int x1, int y1, unsigned modifiers = 0, int steps = 4);
    // Notches of the vertical wheel at (x, y): positive turns it up.
    void wheel(int x, int y, int notches, unsigned modifiers = 0);
    // One key stroke with `modifiers` held.
    void key(unsigned long keysym, unsigned modifiers = 0);
    // Each character as the keys that type it (Shift where the layout needs it).
    void type(std::string_view text);

    // Modifier keys down or up: ShiftMask, ControlMask.
    void hold(unsigned modifiers);
    void letGo(unsigned modifiers);

  private:
    struct Pointer {
        int x = 0, y = 0;
        unsigned mask = 0;
    };
    void stroke(unsigned keycode, bool down);
    void waitUntil(const std::function<bool()>& handled);
    Pointer pointer() const;
    bool keyDown(unsigned keycode) const;

    Display* display_;
    std::function<void()> settle_;
    bool available_ = false;
    int originX_ = 0, originY_ = 0;
};

}  // namespace uitest
