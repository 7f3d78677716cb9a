#include "parent_window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// Left unmapped: the editor inside draws all the same, and no other window
// on the screen can cover it.
class X11Parent final : public ParentWindow {
  public:
    X11Parent(Display* display, int width, int height) : display_(display) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width),
                                      unsigned(height), 0, 0, 0);
        XSync(display_, False);
    }
    ~X11Parent() override {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    clap_window clap() const override {
        clap_window w = {CLAP_WINDOW_API_X11, {}};
        w.x11 = window_;
        return w;
    }
    void pump() override { XSync(display_, False); }

  private:
    Display* display_;
    ::Window window_;
};

}  // namespace

std::unique_ptr<ParentWindow> ParentWindow::open(int width, int height) {
    // A loaded X server may refuse a connection for a moment: try a few times.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && !display; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        display = XOpenDisplay(nullptr);
    }
    if (!display) return nullptr;
    return std::make_unique<X11Parent>(display, width, height);
}
