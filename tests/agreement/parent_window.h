// A host's parent window for an embedded editor, one implementation per
// window system (parent_window_x11.cpp, parent_window_win32.cpp).
#pragma once

#include <clap/ext/gui.h>

#include <memory>

class ParentWindow {
  public:
    // Null when no window can be made (no display).
    static std::unique_ptr<ParentWindow> open(int width, int height);
    virtual ~ParentWindow() = default;
    // The window system's API name and the window, as set_parent takes them.
    virtual clap_window clap() const = 0;
    // What a host's event loop does between timer calls.
    virtual void pump() = 0;
};
