/*
 * Does through Xlib and GLX what Pugl leaves open for an editor embedded in a host's window: it
 * restores the host's GL context, hands back keyboard focus, measures the usable screen and writes
 * size hints. The free functions that talk to X take the display from the Pugl world, or from the
 * view's world, and do nothing or return 0 by 0 without one. Requests wait in Xlib's queue until
 * something flushes them; setSizeHints does not flush.
 */
#include "kit/ui/platform/platform.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace kit::ui::platform {

HostContextGuard::HostContextGuard()
    : display_(glXGetCurrentDisplay()),
      draw_(glXGetCurrentDrawable()),
      read_(glXGetCurrentReadDrawable()),
      context_(glXGetCurrentContext()) {}

HostContextGuard::~HostContextGuard() {
    // Nothing is restored when the host had no context, or when its context is still current.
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
    // Focus held by another window is left alone.
    if (focus != window) return;
    XSetInputFocus(display, parent, RevertToParent, CurrentTime);
    XFlush(display);
}

namespace {

// Up to `count` CARDINALs of a root window property; empty when it is not set.
std::vector<long> cardinals(Display* display, ::Window root, const char* name, long count) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Xlib returns format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the cast. A
    // property of another type leaves the list empty.
    if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, count, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && data)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return values;
}

}  // namespace

PixelSize workArea(PuglWorld* world, PuglNativeView parent) {
    auto* display = static_cast<Display*>(puglGetNativeWorld(world));
    if (!display) return {};
    Screen* screen = DefaultScreenOfDisplay(display);
    XWindowAttributes attributes;
    if (parent && XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes))
        screen = attributes.screen;
    const ::Window root = RootWindowOfScreen(screen);
    PixelSize area{uint32_t(WidthOfScreen(screen)), uint32_t(HeightOfScreen(screen))};
    // _NET_WORKAREA holds x, y, width and height for each desktop.
    const std::vector<long> desktop = cardinals(display, root, "_NET_CURRENT_DESKTOP", 1);
    // Without a current desktop the first is used. Desktop 1 needs 8 values, its width at index 6
    // and height at 7.
    const long index = desktop.empty() ? 0 : std::max(0L, desktop[0]);
    const std::vector<long> areas = cardinals(display, root, "_NET_WORKAREA", 4 * (index + 1));
    // A list too short for this desktop leaves the full screen size.
    if (areas.size() >= size_t(4 * (index + 1))) {
        const long w = areas[size_t(4 * index + 2)], h = areas[size_t(4 * index + 3)];
        if (w > 0 && h > 0)
            area = {uint32_t(std::min<long>(w, area.width)),
                    uint32_t(std::min<long>(h, area.height))};
    }
    return area;
}

void setSizeHints(PuglView* view, PixelSize maximum, PixelSize natural) {
    auto* display = static_cast<Display*>(puglGetNativeWorld(puglGetWorld(view)));
    const auto window = static_cast<::Window>(puglGetNativeView(view));
    if (!display || !window) return;
    XSizeHints hints{};
    hints.flags = PMaxSize | PBaseSize;
    hints.max_width = int(maximum.width);
    hints.max_height = int(maximum.height);
    hints.base_width = int(natural.width);
    hints.base_height = int(natural.height);
    // This replaces the window's whole WM_NORMAL_HINTS property, so a smallest size set earlier is
    // dropped as well.
    XSetWMNormalHints(display, window, &hints);
}

}  // namespace kit::ui::platform
