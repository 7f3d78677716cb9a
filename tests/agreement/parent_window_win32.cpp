/*
 * Provides a plain top-level Win32 window as the parent for an embedded editor, and dispatches the
 * thread's waiting messages each time it is pumped.
 */
#include "parent_window.h"

#include <windows.h>

namespace {

class Win32Parent final : public ParentWindow {
  public:
    Win32Parent(int width, int height) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DorvShotHost";
        // The result is not needed: for a second window the class already exists, and creating the
        // window finds it by name.
        RegisterClassW(&wc);
        window_ =
            CreateWindowExW(0, wc.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                            0, width, height, nullptr, nullptr, wc.hInstance, nullptr);
        // Shows the window without activating it, so focus stays where it was.
        if (window_) ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    ~Win32Parent() override {
        if (window_) DestroyWindow(window_);
    }
    bool valid() const { return window_ != nullptr; }
    clap_window clap() const override {
        clap_window w = {CLAP_WINDOW_API_WIN32, {}};
        w.win32 = window_;
        return w;
    }
    void pump() override {
        MSG message;
        // A null window takes messages for all of this thread's windows, including child windows;
        // the loop ends once none wait.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

  private:
    HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<ParentWindow> ParentWindow::open(int width, int height) {
    auto parent = std::make_unique<Win32Parent>(width, height);
    // The constructor cannot return a failure, so a window that was not made is turned into null
    // here.
    if (!parent->valid()) return nullptr;
    return parent;
}
