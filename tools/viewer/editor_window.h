// EditorWindow: a hosted plug-in's editor embedded in a top-level X11 window of
// our own. The window carries the plug-in's name and _NET_WM_PID, follows the
// editor's resize requests, gives the window manager the editor's size limits,
// hands the window manager's resizes and the keyboard focus it gets to the
// editor and reports when the window manager (or anything speaking through
// the X server) asks it to close. Main thread only.
#pragma once

#include "host/instance.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kitview {

class EditorWindow {
  public:
    // Creates the plug-in's X11 editor (at width x height when both are above 0)
    // and shows it in a new window on `display`. Null, with one line in *error,
    // when the plug-in has no X11 editor or it cannot embed itself.
    static std::unique_ptr<EditorWindow> open(Display* display, kithost::Instance& instance,
                                              uint32_t width, uint32_t height, std::string* error);
    // Destroys the editor, then the window.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Reads the pending X events and follows the editor's resize requests.
    // False once the window was asked to close or was destroyed.
    bool pump();

  private:
    EditorWindow(Display* display, kithost::Instance& instance, ::Window window, Atom deleteWindow);
    // The window manager's size limits for the window: the editor's own.
    void updateSizeHints();
    void focusEditor();

    Display* display_;
    kithost::Instance& instance_;
    ::Window window_;
    Atom deleteWindow_;
    bool open_ = true;
    bool destroyed_ = false;
    unsigned long resizeSerial_ = 0;  // the request of the editor's latest resize
};

}  // namespace kitview
