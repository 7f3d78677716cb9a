#include "kit/ui/platform/platform.h"

#include <windows.h>

#include <cstdio>

namespace kit::ui::platform {

// On Windows the drawing surface is the device context; draw_ and read_ are unused.
HostContextGuard::HostContextGuard()
    : display_(wglGetCurrentDC()), draw_(0), read_(0), context_(wglGetCurrentContext()) {}

HostContextGuard::~HostContextGuard() {
    if (context_ && display_ && wglGetCurrentContext() != context_)
        wglMakeCurrent(static_cast<HDC>(display_), static_cast<HGLRC>(context_));
}

// Window classes belong to the module that registers them, but windows are
// made by class name alone: each editor gets a class of its own, named after
// this module and a running count, so that two modules holding this code (a
// CLAP and a VST3 build, say) in one host never meet each other's class.
std::string windowClassName() {
    static unsigned count = 0;  // main thread only
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&windowClassName), &module);
    char name[64];
    std::snprintf(name, sizeof name, "KitEditor-%p-%u", static_cast<void*>(module), ++count);
    return name;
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

PixelSize workArea(PuglWorld*, PuglNativeView parent) {
    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (parent &&
        GetMonitorInfoW(MonitorFromWindow(reinterpret_cast<HWND>(parent), MONITOR_DEFAULTTONEAREST),
                        &monitor))
        work = monitor.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return {};
    if (work.right <= work.left || work.bottom <= work.top) return {};
    return {uint32_t(work.right - work.left), uint32_t(work.bottom - work.top)};
}

// Pugl answers WM_GETMINMAXINFO from its own size hints.
void setSizeHints(PuglView*, PixelSize, PixelSize) {}

}  // namespace kit::ui::platform
