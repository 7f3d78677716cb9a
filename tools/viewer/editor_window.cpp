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
    XSelectInput(display, top, FocusChangeMask);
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
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

bool EditorWindow::pump() {
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ClientMessage && e.xclient.window == window_ &&
            static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_)
            open_ = false;
        if (e.type == FocusIn && e.xfocus.window == window_ && e.xfocus.detail != NotifyPointer)
            focusEditor();
    }
    kithost::Host& host = instance_.host();
    for (const auto& r : host.calls().resizeRequests)
        XResizeWindow(display_, window_, r.width, r.height);
    host.clearCalls();
    return open_;
}

// The window is the editor's: whenever it holds the keyboard focus, the
// editor does, wherever the pointer is.
void EditorWindow::focusEditor() {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return;
    XWindowAttributes attributes{};
    if (count > 0 && XGetWindowAttributes(display_, children[count - 1], &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(display_, children[count - 1], RevertToParent, CurrentTime);
    if (children) XFree(children);
}

}  // namespace kitview
