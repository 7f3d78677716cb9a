// A parent X window owned by the test, as a host would give an editor.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace uitest {

// Mesa unloads its GL driver when the last display closes, and LeakSanitizer
// can then no longer name the driver's own leftovers at exit (the suppressions
// match by module). Keeping the loaded driver mapped keeps them attributable.
inline void pinGlDriver() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos ||
                name.find("libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

inline int& xErrors() {
    static int count = 0;
    return count;
}

inline int countXError(Display*, XErrorEvent*) {
    ++xErrors();
    return 0;
}

// A loaded X server may refuse a connection for a moment: try a few times.
inline Display* openDisplay() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* d = XOpenDisplay(nullptr)) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// The parent window stays unmapped: tests run side by side on one X screen,
// and a window that another test's window covers counts as hidden (no frames).
// The editor inside it is mapped but unviewable, and draws as usual.
struct HostWindow {
    Display* display = nullptr;
    ::Window window = 0;

    HostWindow(unsigned width = 1200, unsigned height = 900) {
        display = openDisplay();
        if (!display) {
            ADD_FAILURE() << "no X display (set DISPLAY or run under Xvfb)";
            return;
        }
        XSetErrorHandler(countXError);
        window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XSync(display, False);
    }
    ~HostWindow() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // The editor window mapped itself (unviewable only because we are unmapped).
    bool childMapped(::Window child) const {
        XWindowAttributes a;
        return XGetWindowAttributes(display, child, &a) && a.map_state != IsUnmapped;
    }
    std::vector<::Window> children() const {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        XSync(display, False);
        std::vector<::Window> out;
        if (XQueryTree(display, window, &root, &parent, &list, &count)) {
            out.assign(list, list + count);
            if (list) XFree(list);
        }
        return out;
    }
};

}  // namespace uitest
