// What the editor window needs from the window system beyond Pugl: one
// implementation per platform (platform_x11.cpp here).
#pragma once

#include "kit/ui/platform/pugl.h"

#include <clap/ext/gui.h>

#include <cstdint>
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

// A size in pixels; 0 by 0 where it is not known.
struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
// The work area (the screen less the panels a window manager keeps) of the
// screen that `parent` lies on, or of the main screen without a parent.
PixelSize workArea(PuglWorld* world, PuglNativeView parent);
// The size hints of the editor's window for the hosts that read them, once
// the window exists: its largest and its natural size. On X11 it gives no
// smallest size, so that an embedding host (suil's GTK socket) holds its
// window at least at the size the editor last asked for (ui:resize) and
// not merely at the editor's minimum; Pugl's own hints there lack the
// natural (base) size.
void setSizeHints(PuglView* view, PixelSize maximum, PixelSize natural);

}  // namespace kit::ui::platform
