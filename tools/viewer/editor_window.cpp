#include "editor_window.h"

#include <clap/ext/gui.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace kitview {

std::unique_ptr<EditorWindow> EditorWindow::open(Display* display, kithost::Instance& instance,
                                                 uint32_t width, uint32_t height,
                                                 std::string* error) {
    const clap_plugin_gui* gui = instance.guiExt();
    if (!gui || !instance.guiCreate(CLAP_WINDOW_API_X11, false)) {
        *error = "the plug-in has no X11 editor";
        return nullptr;
    }
    const clap_plugin* plugin = instance.plugin();
    if (width > 0 && height > 0) {
        gui->adjust_size(plugin, &width, &height);
        gui->set_size(plugin, width, height);
    }
    gui->get_size(plugin, &width, &height);

    const ::Window top =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XStoreName(display, top, instance.descriptor()->name);
    const long pid = getpid();
    XChangeProperty(display, top, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, top, &deleteWindow, 1);
    XSelectInput(display, top, StructureNotifyMask);
    XMapWindow(display, top);
    XFlush(display);
    // From here the destructor tidies up, whatever fails next.
    std::unique_ptr<EditorWindow> window(new EditorWindow(display, instance, top, deleteWindow));
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = top;
    if (!gui->set_parent(plugin, &parent)) {
        *error = "the editor cannot embed itself";
        return nullptr;
    }
    gui->show(plugin);
    return window;
}

EditorWindow::EditorWindow(Display* display, kithost::Instance& instance, ::Window window,
                           Atom deleteWindow)
    : display_(display), instance_(instance), window_(window), deleteWindow_(deleteWindow) {}

EditorWindow::~EditorWindow() {
    instance_.guiDestroy();
    if (!destroyed_) XDestroyWindow(display_, window_);
    XFlush(display_);
}

bool EditorWindow::pump() {
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ClientMessage && e.xclient.window == window_ &&
            static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_)
            open_ = false;
        // Another client destroyed the window (and the editor in it).
        if (e.type == DestroyNotify && e.xdestroywindow.window == window_)
            open_ = false, destroyed_ = true;
    }
    kithost::Host& host = instance_.host();
    for (const auto& r : host.calls().resizeRequests)
        XResizeWindow(display_, window_, r.width, r.height);
    host.clearCalls();
    return open_;
}

}  // namespace kitview
