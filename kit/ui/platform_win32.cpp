#include "kit/ui/platform.h"

#include <windows.h>

namespace kit::ui::platform {

// On Windows the drawing surface is the device context; draw_ and read_ are unused.
HostContextGuard::HostContextGuard()
    : display_(wglGetCurrentDC()), draw_(0), read_(0), context_(wglGetCurrentContext()) {}

HostContextGuard::~HostContextGuard() {
    if (context_ && display_ && wglGetCurrentContext() != context_)
        wglMakeCurrent(static_cast<HDC>(display_), static_cast<HGLRC>(context_));
}

PuglNativeView parentHandle(const clap_window& window) {
    return reinterpret_cast<PuglNativeView>(window.win32);
}

// Win32 sends window calls at once: nothing waits in a queue.
void flush(PuglWorld*) {}

void returnFocus(PuglView* view) {
    const auto window = reinterpret_cast<HWND>(puglGetNativeView(view));
    const auto parent = reinterpret_cast<HWND>(puglGetParentWindow(view));
    if (window && parent && GetFocus() == window) SetFocus(parent);
}

}  // namespace kit::ui::platform
