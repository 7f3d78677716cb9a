// The editor window's Win32 parts, with a small product standing in for
// Dorv: the clipboard's Unicode text pasted with Ctrl+V, the keyboard focus
// taken for key-capturing widgets and handed back to the host, and files
// dropped through OLE and through the shell's drop message.
#include "kit/ui/window/window.h"
#include "ui/probe_widget.h"
#include "ui/test_plugin.h"
#include "windows/host_window.h"

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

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

using windowstest::HostWindow;

// Pauses 16 ms after each tick, about the pace of a 60 Hz timer, so work that depends on real time
// can happen between ticks. tick(w, 2) takes at least 32 ms.
void tick(Window& w, int n) {
    for (int i = 0; i < n; ++i) {
        w.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// Stops at the first tick that reaches the wanted frame number and gives up after 125 ticks, which
// is at least 125 x 16 ms = 2 s. The number is compared once more at the end, so a frame drawn on
// the last tick still counts.
bool tickUntilFrames(Window& w, int frames) {
    for (int i = 0; i < 125 && w.frameNumber() < frames; ++i) tick(w, 1);
    return w.frameNumber() >= frames;
}

// ASSERT_TRUE in a void helper leaves the helper alone: if the clipboard cannot be opened, the
// failure is recorded but the calling test runs on.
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
    // The whole key table as it was, put back by the destructor so the held key does not leak into
    // later tests on this thread.
    BYTE saved[256] = {};
    CtrlHeld() {
        GetKeyboardState(saved);
        BYTE keys[256];
        std::memcpy(keys, saved, sizeof keys);
        // The high bit, 0x80, marks a key as down. This changes the table that GetKeyState reads
        // for this thread; GetAsyncKeyState does not see it.
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        SetKeyboardState(keys);
    }
    ~CtrlHeld() { SetKeyboardState(saved); }
};

// SendMessageW returns after the window procedure has handled the message, so a CtrlHeld in the
// caller's scope covers both the press and the release.
void pressKey(HWND window, WPARAM key) {
    // Bits 16 to 23 of lParam carry the scan code and the low word the repeat count, here 1. With
    // scan code 0x2F the press is 0x002F0001; the release adds bits 30 and 31 (was down, going up)
    // and becomes 0xC02F0001.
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
    // Declared after the host and the plug-in, so it is destroyed before both of them.
    Window window(plugin, 1.0);
    const clap_window parent = host.parent();
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    setClipboardText(L"12,5 dB\u20ac");
    // The entry must be open before the key arrives, since the pasted text is looked for in the
    // entry.
    window.view().edit(field);
    {
        CtrlHeld ctrl;
        pressKey(host.child(), 'V');
    }
    // Allows up to 60 ticks, about a second, for the paste to show up. The expected text has a
    // point where the clipboard had a comma, and the euro sign is gone.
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
    // Gives the focus a known starting place, so the last check can tell that it came back to this
    // very window.
    SetFocus(host.window);

    // The point (50, 50) lies inside the probe's 100 x 100 area, so the click lands on the widget
    // that wants keys.
    SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    tick(window, 2);
    EXPECT_EQ(GetFocus(), editor);  // a widget that captures keys holds them

    // The widget stops wanting keys without any click; the mouse move and two ticks give the
    // window its chance to let the focus go.
    keys->keys = false;
    SendMessageW(editor, WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
    tick(window, 2);
    EXPECT_EQ(GetFocus(), host.window);  // handed back
}

// A shell file list (CF_HDROP) in new global memory.
HGLOBAL fileList(const std::wstring& path) {
    // Two extra characters: one null ends the path and a second ends the list. A 22-character path
    // needs 20 + (22 + 2) x 2 = 68 bytes. GHND zeroes the block, so both nulls are there without
    // being written.
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset of the first path from the start of the block; the paths follow the header
    // directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {50, 50};
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop + 1), path.c_str(), path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

// A dragged object that offers one file, as the shell's does.
class DraggedFile final : public IDataObject {
  public:
    explicit DraggedFile(std::wstring path) : path_(std::move(path)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        // Hands out the object without touching a count, because AddRef and Release are fixed at 1
        // and the object's scope alone decides its lifetime.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the test's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // A new block per call: with pUnkForRelease null, the receiver frees the medium, so a
        // shared block would be freed more than once.
        medium->hGlobal = fileList(path_);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  private:
    std::wstring path_;
};

// The file list arrives as UTF-8 paths at the widget that takes files, through
// the OLE target (the interface OLE keeps on the window for callers in this
// process) and through the shell's drop message.
TEST(WindowsWindow, DroppedFilesReachTheAcceptingWidget) {
    HostWindow host;
    TestPlugin plugin;
    Probe* target = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        target = view.add(std::make_unique<Probe>(kit::ui::Rect{0, 0, 100, 100}));
    };
    Window window(plugin, 1.0);
    const clap_window parent = host.parent();
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    const HWND editor = host.child();
    // Read after setParent and the first frame, when the editor window exists.
    auto* ole = static_cast<IDropTarget*>(GetPropW(editor, L"OleDropTargetInterface"));
    ASSERT_NE(ole, nullptr) << "no OLE drop target registered";

    const std::wstring path = L"C:\\Samples\\Kick \u00e9\u4e2d.wav";
    // The same path in UTF-8: U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8 AD.
    const std::string utf8 = "C:\\Samples\\Kick \xc3\xa9\xe4\xb8\xad.wav";
    DraggedFile file(path);
    POINT screen = {20, 20};
    // IDropTarget takes screen coordinates, so the client point (20, 20) inside the probe is
    // converted first.
    ClientToScreen(editor, &screen);
    const POINTL at = {screen.x, screen.y};
    // The effect goes in as what the source allows and comes back as what the target chose. The
    // first DragEnter turns it into NONE, so it is set to COPY again before the next one.
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(ole->DragEnter(&file, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));  // nobody takes files yet
    EXPECT_EQ(ole->DragLeave(), S_OK);

    target->filesAnywhere = true;
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(ole->DragEnter(&file, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(ole->DragOver(0, at, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(ole->Drop(&file, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(target->dropped, std::vector<std::string>{utf8});

    // Without this the list would hold the path from the OLE drop as well, and the comparison with
    // a single path would fail.
    target->dropped.clear();
    EXPECT_EQ(SendMessageW(editor, WM_DROPFILES, WPARAM(fileList(path)), 0), 0);
    EXPECT_EQ(target->dropped, std::vector<std::string>{utf8});
}

}  // namespace
