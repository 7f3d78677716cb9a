// A host's top-level window for embedding editors in Windows tests, and the
// message pump a host runs between its timer calls.
#pragma once

#include <windows.h>

#include <clap/ext/gui.h>

#include <vector>

namespace windowstest {

// Gives a test the parent window a real host would supply, and the message loop to go with it. The
// window lives as long as the object and takes its remaining children with it, so an editor should
// be destroyed first. Copying is barred because two owners would destroy one window twice.
struct HostWindow {
    HWND window = nullptr;

    HostWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KitTestHost";
        RegisterClassW(&wc);  // fails harmlessly when already registered
        window =
            CreateWindowExW(0, wc.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                            0, 1400, 1000, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    ~HostWindow() { DestroyWindow(window); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    clap_window parent() const {
        clap_window w = {CLAP_WINDOW_API_WIN32, {}};
        w.win32 = window;
        return w;
    }
    // The topmost direct child, or null when nothing is embedded.
    HWND child() const { return GetWindow(window, GW_CHILD); }
    std::vector<HWND> children() const {
        std::vector<HWND> out;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM list) {
                // Collects nested windows too, not just direct children; returning TRUE keeps the
                // enumeration going.
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        return out;
    }
};

// Empties the calling thread's queue and returns without waiting for more.
inline void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace windowstest
