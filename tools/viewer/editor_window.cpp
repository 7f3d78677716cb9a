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
    // The window manager's resizes (a drag, maximising) and the keyboard
    // focus it gives reach the editor.
    XSelectInput(display, top, StructureNotifyMask | FocusChangeMask);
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
    window->updateSizeHints();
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

void EditorWindow::updateSizeHints() {
    const clap_plugin_gui* gui = instance_.guiExt();
    const clap_plugin* plugin = instance_.plugin();
    // The editor's limits, as its own size adjustment answers for the smallest
    // and the largest size.
    uint32_t minW = 1, minH = 1, maxW = 1u << 15, maxH = 1u << 15;
    if (gui->can_resize(plugin)) {
        gui->adjust_size(plugin, &minW, &minH);
        gui->adjust_size(plugin, &maxW, &maxH);
    } else {
        gui->get_size(plugin, &minW, &minH);
        gui->get_size(plugin, &maxW, &maxH);
    }
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = int(minW);
    hints->min_height = int(minH);
    hints->max_width = int(maxW);
    hints->max_height = int(maxH);
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
}

bool EditorWindow::pump() {
    // Only the last of the window's new sizes counts; one from before the
    // editor's own latest request is out of date.
    bool configured = false;
    uint32_t width = 0, height = 0;
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ClientMessage && e.xclient.window == window_ &&
            static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_)
            open_ = false;
        // Another client destroyed the window (and the editor in it).
        if (e.type == DestroyNotify && e.xdestroywindow.window == window_)
            open_ = false, destroyed_ = true;
        if (e.type == FocusIn && e.xfocus.window == window_ && e.xfocus.detail != NotifyPointer)
            focusEditor();
        if (e.type == ConfigureNotify && e.xconfigure.window == window_ &&
            e.xconfigure.serial >= resizeSerial_) {
            configured = true;
            width = uint32_t(e.xconfigure.width);
            height = uint32_t(e.xconfigure.height);
        }
    }
    if (destroyed_) return false;  // nothing left to size
    const clap_plugin_gui* gui = instance_.guiExt();
    const clap_plugin* plugin = instance_.plugin();
    uint32_t w = 0, h = 0;
    if (configured && gui->get_size(plugin, &w, &h) && (w != width || h != height)) {
        w = width;
        h = height;
        // A size the editor cannot take (the window manager ignored the
        // hints) leaves the editor as it was.
        if (gui->adjust_size(plugin, &w, &h) && w == width && h == height)
            gui->set_size(plugin, w, h);
    }
    kithost::Host& host = instance_.host();
    // A new zoom moves the editor's limits: the window manager hears of them
    // before it sees the new size.
    if (!host.calls().resizeRequests.empty()) updateSizeHints();
    for (const auto& r : host.calls().resizeRequests) {
        resizeSerial_ = NextRequest(display_);
        XResizeWindow(display_, window_, r.width, r.height);
    }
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
