// What the editor window needs from the window system beyond Pugl: one
// implementation per platform (platform_x11.cpp here).
#pragma once

#include "kit/ui/pugl.h"

#include <clap/ext/gui.h>

#include <string>

namespace kit::ui::platform {

// Keeps the host's own GL context: remembers what is current on this thread
// and makes it current again when the guard ends (Pugl leaves "no context").
class HostContextGuard {
  public:
    HostContextGuard();
    ~HostContextGuard();
    HostContextGuard(const HostContextGuard&) = delete;
    HostContextGuard& operator=(const HostContextGuard&) = delete;

  private:
    void* display_;
    unsigned long draw_, read_;
    void* context_;
};

// The window class (X11: WM_CLASS) name for a new editor window.
std::string windowClassName();
// The host's parent window as Pugl takes it.
PuglNativeView parentHandle(const clap_window& window);
// Sends everything queued to the window system at once.
void flush(PuglWorld* world);
// When the editor's window has the keyboard focus, hands it to its parent.
void returnFocus(PuglView* view);

}  // namespace kit::ui::platform
