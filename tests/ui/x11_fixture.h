// A parent X window owned by the test, as a host would give an editor.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <vector>

namespace uitest {

inline int& xErrors() {
    static int count = 0;
    return count;
}

inline int countXError(Display*, XErrorEvent*) {
    ++xErrors();
    return 0;
}

struct HostWindow {
    Display* display = nullptr;
    ::Window window = 0;

    HostWindow(unsigned width = 1200, unsigned height = 900) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            ADD_FAILURE() << "no X display (set DISPLAY or run under Xvfb)";
            return;
        }
        XSetErrorHandler(countXError);
        window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    std::vector<::Window> children() const {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        XSync(display, False);
        std::vector<::Window> out;
        if (XQueryTree(display, window, &root, &parent, &list, &count)) {
            out.assign(list, list + count);
            if (list) XFree(list);
        }
        return out;
    }
};

}  // namespace uitest
