/*
 * Takes a snapshot of an X11 window's direct children over a short-lived display connection, so
 * that comparing two snapshots reveals a window added between them.
 */
#include "adapters/lv2/child_window.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace kit::lv2 {

ChildWindows::ChildWindows(uintptr_t parent) {
    Display* display = XOpenDisplay(nullptr);
    // Without a display the list stays empty, and newSince on it returns 0.
    if (!display) return;
    ::Window root = 0, up = 0;
    ::Window* list = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, ::Window(parent), &root, &up, &list, &count)) {
        children_.assign(list, list + count);
        if (list) XFree(list);
    }
    XCloseDisplay(display);
}

uintptr_t ChildWindows::newSince(const ChildWindows& earlier) const {
    // XQueryTree lists children bottom to top: the newest comes last.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (std::find(earlier.children_.begin(), earlier.children_.end(), *it) ==
            earlier.children_.end())
            return *it;
    return 0;
}

}  // namespace kit::lv2
