/*
 * Meets the editor's window-system needs on X11: it puts back the GLX context that was current
 * before, and passes the parent window, queued requests and keyboard focus between Pugl's handles
 * and Xlib.
 */
#include "kit/ui/platform.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace kit::ui::platform {

HostContextGuard::HostContextGuard()
    : display_(glXGetCurrentDisplay()),
      draw_(glXGetCurrentDrawable()),
      read_(glXGetCurrentReadDrawable()),
      context_(glXGetCurrentContext()) {}

HostContextGuard::~HostContextGuard() {
    // Does nothing when no context was current at the start, or when that same one still is.
    if (context_ && display_ && glXGetCurrentContext() != context_)
        glXMakeContextCurrent(static_cast<Display*>(display_), draw_, read_,
                              static_cast<GLXContext>(context_));
}

std::string windowClassName() {
    return "KitEditor";
}

PuglNativeView parentHandle(const clap_window& window) {
    return static_cast<PuglNativeView>(window.x11);
}

void flush(PuglWorld* world) {
    if (auto* display = static_cast<Display*>(puglGetNativeWorld(world))) XFlush(display);
}

void returnFocus(PuglView* view) {
    auto* display = static_cast<Display*>(puglGetNativeWorld(puglGetWorld(view)));
    const auto window = static_cast<::Window>(puglGetNativeView(view));
    const auto parent = static_cast<::Window>(puglGetParentWindow(view));
    if (!display || !window || !parent) return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Focus is shared by the whole display, so it is passed on only while this window holds it;
    // otherwise another window would lose it.
    if (focus != window) return;
    XSetInputFocus(display, parent, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace kit::ui::platform
