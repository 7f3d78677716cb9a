// The editor window's Win32 parts, with a small product standing in for
// Dorv: the clipboard's Unicode text pasted with Ctrl+V, and the keyboard
// focus taken for key-capturing widgets and handed back to the host.
#include "kit/ui/window.h"
#include "ui/probe_widget.h"
#include "ui/test_plugin.h"

#include <windows.h>

#include <clap/ext/gui.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit::ui::Window;
using uitest::Probe;
using uitest::TestPlugin;

struct HostWindow {
    HWND window = nullptr;

    HostWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KitTestHost";
        RegisterClassW(&wc);
        window =
            CreateWindowExW(0, wc.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                            0, 800, 600, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(window, SW_SHOW);
        SetFocus(window);
    }
    ~HostWindow() { DestroyWindow(window); }

    clap_window parent() const {
        clap_window w = {CLAP_WINDOW_API_WIN32, {}};
        w.win32 = window;
        return w;
    }
    HWND child() const { return GetWindow(window, GW_CHILD); }
};

void tick(Window& w, int n) {
    for (int i = 0; i < n; ++i) {
        w.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

bool tickUntilFrames(Window& w, int frames) {
    for (int i = 0; i < 125 && w.frameNumber() < frames; ++i) tick(w, 1);
    return w.frameNumber() >= frames;
}

void setClipboardText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Ctrl held as the window's thread sees it, for one scope.
struct CtrlHeld {
    BYTE saved[256] = {};
    CtrlHeld() {
        GetKeyboardState(saved);
        BYTE keys[256];
        std::memcpy(keys, saved, sizeof keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        SetKeyboardState(keys);
    }
    ~CtrlHeld() { SetKeyboardState(saved); }
};

void pressKey(HWND window, WPARAM key) {
    const LPARAM scan = LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC)) << 16;
    SendMessageW(window, WM_KEYDOWN, key, 1 | scan);
    SendMessageW(window, WM_KEYUP, key, 1 | scan | (LPARAM(3) << 30));
}

TEST(WindowsWindow, CtrlVPastesTheClipboardsUnicodeTextIntoARunningEntry) {
    HostWindow host;
    TestPlugin plugin;
    Probe* field = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        field = view.add(std::make_unique<Probe>(kit::ui::Rect{0, 0, 100, 100}));
    };
    Window window(plugin, 1.0);
    const clap_window parent = host.parent();
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    setClipboardText(L"12,5 dB\u20ac");
    window.view().edit(field);
    {
        CtrlHeld ctrl;
        pressKey(host.child(), 'V');
    }
    for (int i = 0; i < 60 && window.view().entry().text != "12.5 dB"; ++i) tick(window, 1);
    EXPECT_EQ(window.view().entry().text, "12.5 dB");
}

TEST(WindowsWindow, FocusIsTakenForKeysAndHandedBackToTheHost) {
    HostWindow host;
    TestPlugin plugin;
    Probe* keys = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        keys = view.add(std::make_unique<Probe>(kit::ui::Rect{0, 0, 100, 100}));
        keys->keys = true;
    };
    Window window(plugin, 1.0);
    const clap_window parent = host.parent();
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    const HWND editor = host.child();
    SetFocus(host.window);

    SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    tick(window, 2);
    EXPECT_EQ(GetFocus(), editor);  // a widget that captures keys holds them

    keys->keys = false;
    SendMessageW(editor, WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
    tick(window, 2);
    EXPECT_EQ(GetFocus(), host.window);  // handed back
}

}  // namespace
