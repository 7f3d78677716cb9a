/*
 * Watches a window through an X connection of its own, so its event queue holds nothing but what
 * this object selected. The constructor records the starting size and subscribes to changes;
 * changed() then drains the queue and compares against the record. If no display opens, changed()
 * keeps returning nothing.
 */
#include "adapters/lv2/parent_size.h"

#include <X11/Xlib.h>

#include <tuple>

namespace kit::lv2 {

namespace {

// The window's size now, or nothing when the server does not know it.
std::optional<std::pair<int, int>> sizeOf(Display* display, ::Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    return std::make_pair(attributes.width, attributes.height);
}

}  // namespace

ParentSize::ParentSize(uintptr_t parent) : parent_(parent) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    if (const auto size = sizeOf(display_, ::Window(parent))) std::tie(width_, height_) = *size;
    // Another client may listen to a window's own changes too.
    XSelectInput(display_, ::Window(parent), StructureNotifyMask);
    // XSelectInput only queues its request; the flush sends it now, so resizes before the first
    // changed() call are reported too.
    XFlush(display_);
}

ParentSize::~ParentSize() {
    if (display_) XCloseDisplay(display_);
}

std::optional<std::pair<int, int>> ParentSize::changed() {
    if (!display_) return std::nullopt;
    bool moved = false;
    // XNextEvent would block on an empty queue, hence XPending first. Several resizes collapse
    // into the last one.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != ConfigureNotify || e.xconfigure.window != ::Window(parent_)) continue;
        // ConfigureNotify also reports moves and restacking, which leave the size as recorded.
        if (e.xconfigure.width == width_ && e.xconfigure.height == height_) continue;
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        moved = true;
    }
    if (!moved) return std::nullopt;
    return std::pair{width_, height_};
}

}  // namespace kit::lv2
