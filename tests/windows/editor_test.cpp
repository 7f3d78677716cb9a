// Dorv's editor on Windows, through the DLL's gui extension: embedded in a
// Win32 parent window the test owns, drawing frames that snapshot mode reads
// back from inside the plug-in (a screenshot would not show a GL child window
// under Wine), at the host's sizes and the editor's zooms.
#include "support/dorv.h"
#include "support/scratch.h"
#include "ui/png.h"
#include "windows/host_window.h"

#include <windows.h>

#include <shlobj.h>

#include <clap/ext/gui.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Plays the host's part for Dorv's editor. Editor bundles a plug-in with its gui extension, and a
// test creates the editor, embeds it in a HostWindow, then runs ticks() so that window messages
// and timers both advance. Frames come back as PNG files in a scratch folder named by an
// environment variable, and waitFor() ticks until such a file appears before the test reads its
// pixels. The remaining checks look at the child windows, window classes and host calls the editor
// produces.
fs::path scratch(const std::string& name) {
    return testsupport::scratchFolder("dorv-editor", name);
}

using testsupport::Env;

using windowstest::HostWindow;
using windowstest::pumpMessages;

// A plug-in and its editor as a host holds them. Only create() fills gui, so it must succeed
// before embed(), size() or a direct call through gui.
struct Editor {
    dorvtest::Dorv dorv;
    const clap_plugin_gui* gui = nullptr;

    // False asks for an embedded editor rather than a floating one, so it still needs embed() to
    // get its parent window.
    bool create() {
        gui = dorv->guiExt();
        return gui && dorv->guiCreate(CLAP_WINDOW_API_WIN32, false);
    }
    const clap_plugin* plugin() const { return dorv->plugin(); }
    bool embed(const HostWindow& host) {
        const clap_window w = host.parent();
        return gui->set_parent(plugin(), &w);
    }
    std::pair<uint32_t, uint32_t> size() const {
        uint32_t w = 0, h = 0;
        gui->get_size(plugin(), &w, &h);
        return {w, h};
    }
    // Each round stands for one turn of a host's loop: window messages first, then the timers,
    // then a 16 ms pause, which makes about 60 rounds a second.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    // Gives up after 150 rounds of at least 16 ms each, so a missing frame costs 2.4 seconds or
    // more and comes back as false instead of hanging the test.
    bool waitFor(const fs::path& file) {
        for (int i = 0; i < 150 && !fs::exists(file); ++i) ticks(1);
        ticks(1);  // written whole by then
        return fs::exists(file);
    }
};

// Sums the first three bytes of a pixel, giving 0 for black up to 765; a fourth byte would not
// count.
int brightness(const unsigned char* p) {
    return p[0] + p[1] + p[2];
}

// The frame was drawn: the background is painted (not the window's black)
// and the resize grip in the bottom-right corner stands out from it.
void expectDrawn(const uitest::Image& shot) {
    // A failed ASSERT leaves only this helper, not the test that called it. It has to come first
    // because the pixel reads below need a filled image.
    ASSERT_FALSE(shot.empty());
    const int background = brightness(shot.at(4, 4));
    EXPECT_GT(background, 0);
    int grip = 0;
    // The brightest pixel of the 16 by 16 corner square counts, so the grip may cover just part of
    // it. With a background of 90, some pixel there must reach at least 151.
    for (int y = shot.height - 16; y < shot.height; ++y)
        for (int x = shot.width - 16; x < shot.width; ++x)
            grip = std::max(grip, brightness(shot.at(x, y)));
    EXPECT_GT(grip, background + 60);
}

TEST(WindowsEditor, CreateEmbedDrawAndDestroyLeaveNothingBehind) {
    HostWindow host;
    const fs::path dir = scratch("life");
    // Declared before the editor, so it is also destroyed after it and outlasts the editor's whole
    // life.
    Env frames("KIT_SHOT_FRAMES", dir.string());
    Editor editor;
    ASSERT_TRUE(editor.create());
    EXPECT_FALSE(
        editor.dorv->guiExt()->is_api_supported(editor.plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{1000, 600}));

    ASSERT_TRUE(editor.embed(host));
    // The current GL context belongs to the thread, which a host may share with its own drawing,
    // so embedding must not leave one selected.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // none of the editor's left current
    const std::vector<HWND> children = host.children();
    // The enumeration also reaches nested windows, so a count of one means the editor's window has
    // no child windows of its own.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(children[0]));
    RECT client = {};
    GetClientRect(children[0], &client);
    EXPECT_EQ(client.right - client.left, 1000);
    EXPECT_EQ(client.bottom - client.top, 600);
    // Files may be dropped on it (the shell's message path).
    EXPECT_TRUE(GetWindowLongPtrW(children[0], GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png"));
    const uitest::Image shot = uitest::readPng((dir / "frame-00001.png").string());
    EXPECT_EQ(shot.width, 1000);
    EXPECT_EQ(shot.height, 600);
    expectDrawn(shot);
    EXPECT_TRUE(editor.gui->show(editor.plugin()));
    EXPECT_TRUE(editor.gui->hide(editor.plugin()));
    EXPECT_TRUE(editor.gui->show(editor.plugin()));
    editor.ticks(3);

    // The host window is still open here, so the missing children and timers are the work of
    // guiDestroy() and not of the parent closing.
    editor.dorv->guiDestroy();
    EXPECT_TRUE(host.children().empty());
    EXPECT_TRUE(editor.dorv.host.activeTimers().empty());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// Each editor has a window class of its own, and takes it away again: a host
// that unloads the DLL keeps no class whose window procedure is gone.
TEST(WindowsEditor, EachEditorRegistersAndRemovesItsOwnWindowClass) {
    HostWindow host;
    // Both editors are open at once in the same parent, which would make them clash if they shared
    // a class name.
    Editor first, second;
    ASSERT_TRUE(first.create() && first.embed(host));
    ASSERT_TRUE(second.create() && second.embed(host));
    const std::vector<HWND> children = host.children();
    ASSERT_EQ(children.size(), 2u);
    char a[256] = {}, b[256] = {};
    GetClassNameA(children[0], a, sizeof a);
    GetClassNameA(children[1], b, sizeof b);
    // A search limited to position 0 tests for a prefix; the rest of the name is what must differ
    // between the two.
    EXPECT_EQ(std::string(a).rfind("KitEditor-", 0), 0u) << a;
    EXPECT_STRNE(a, b);
    // Read while the window still exists. A class is looked up by module and name together, so the
    // queries after the destruction need this handle.
    const auto module = reinterpret_cast<HINSTANCE>(GetClassLongPtrA(children[0], GCLP_HMODULE));
    EXPECT_NE(module, GetModuleHandleA(nullptr));  // the plug-in's own

    first.dorv->guiDestroy();
    second.dorv->guiDestroy();
    WNDCLASSEXA info = {};
    // The size has to be filled in before the query, so that a false result speaks about the class
    // and not about a malformed struct.
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExA(module, a, &info));
    EXPECT_FALSE(GetClassInfoExA(module, b, &info));
}

TEST(WindowsEditor, ManyEditorsOneAfterAnother) {
    HostWindow host;
    Editor editor;
    // The same plug-in instance opens its editor ten times, so anything one round leaves behind
    // meets the next create().
    for (int cycle = 0; cycle < 10; ++cycle) {
        ASSERT_TRUE(editor.create()) << cycle;
        ASSERT_TRUE(editor.embed(host)) << cycle;
        editor.ticks(2);
        editor.dorv->guiDestroy();
        ASSERT_TRUE(host.children().empty()) << cycle;
    }
}

// The shell's drop message with a file list: handled, and with no widget
// taking files nothing happens.
TEST(WindowsEditor, ShellDropMessageIsTakenAndFinished) {
    HostWindow host;
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    const std::vector<HWND> children = host.children();
    ASSERT_EQ(children.size(), 1u);

    // The written zero plus the literal's own terminator end first the path and then the list. The
    // 16 characters and two zeros take 36 bytes, which with the 20-byte header and one spare
    // character makes a block of 58.
    const wchar_t file[] = L"C:\\some\\file.wav\0";
    const size_t bytes = sizeof(DROPFILES) + sizeof(file) + sizeof(wchar_t);
    // GHND zeroes the block, so the fNC field not set below stays false and the drop point counts
    // as client coordinates.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {100, 100};
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), file, sizeof(file));
    GlobalUnlock(memory);
    // Whoever handles this message finishes the drop and frees the block, so the test does not
    // free it. SendMessageW returns only once the window procedure is done.
    EXPECT_EQ(SendMessageW(children[0], WM_DROPFILES, WPARAM(memory), 0), 0);
    editor.ticks(2);
    editor.dorv->guiDestroy();
}

TEST(WindowsEditor, HostSizesBelowTheMinimumAreRefused) {
    HostWindow host;
    const fs::path dir = scratch("resize");
    Env resized("KIT_SHOT_RESIZED", (dir / "resized.png").string());
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    // Each side is raised to its own minimum, 500 to 1000 and 300 to 520. adjust_size proposes a
    // size through its arguments, whereas set_size refuses the same 500 by 300 outright.
    uint32_t w = 500, h = 300;
    ASSERT_TRUE(editor.gui->adjust_size(editor.plugin(), &w, &h));
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 520u);
    EXPECT_FALSE(editor.gui->set_size(editor.plugin(), 500, 300));
    EXPECT_TRUE(editor.gui->set_size(editor.plugin(), 1200, 700));
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{1200, 700}));
    ASSERT_TRUE(editor.waitFor(dir / "resized.png"));
    const uitest::Image shot = uitest::readPng((dir / "resized.png").string());
    EXPECT_EQ(shot.width, 1200);
    EXPECT_EQ(shot.height, 700);
    RECT client = {};
    // The reported size, the drawn frame and the real child window are checked separately, since
    // each could lag behind the others.
    GetClientRect(host.children().at(0), &client);
    EXPECT_EQ(client.right - client.left, 1200);
    EXPECT_EQ(client.bottom - client.top, 700);
}

using dorvtest::stateWithZoom;

TEST(WindowsEditor, ZoomFromTheStateGivesEditorsOfThePixelSize) {
    HostWindow host;
    // The expected sizes are 500x300, 1500x900 and 2000x1200. The smallest is one that set_size
    // refuses in the test above, and the largest exceeds the 1400x1000 host window, yet its frame
    // must still be complete.
    for (double zoom : {0.5, 1.5, 2.0}) {
        const fs::path dir = scratch("zoom");
        Env frames("KIT_SHOT_FRAMES", dir.string());
        Editor editor;
        // The state goes in before create(), so the editor has to open at the zoomed size instead
        // of being resized later.
        ASSERT_TRUE(editor.dorv->loadState(stateWithZoom(editor.dorv, zoom))) << zoom;
        ASSERT_TRUE(editor.create());
        const auto expected = std::pair<uint32_t, uint32_t>{uint32_t(std::lround(1000 * zoom)),
                                                            uint32_t(std::lround(600 * zoom))};
        EXPECT_EQ(editor.size(), expected) << zoom;
        ASSERT_TRUE(editor.embed(host));
        ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png")) << zoom;
        const uitest::Image shot = uitest::readPng((dir / "frame-00001.png").string());
        EXPECT_EQ(shot.width, int(expected.first)) << zoom;
        EXPECT_EQ(shot.height, int(expected.second)) << zoom;
    }
}

// The mouse buttons as Windows reports them to the editor's window: the right
// button opens a knob's parameter menu (asking the host for its entries), the
// middle button none.
TEST(WindowsEditor, RightButtonMessagesOpenTheParameterMenuAndMiddleButtonNone) {
    HostWindow host;
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    editor.ticks(2);
    const HWND child = host.child();
    ASSERT_NE(child, nullptr);
    // Client pixels over the knob of parameter 0 in the 1000x600 editor, x in the low word and y
    // in the high one. This point has to follow the knob if Dorv's layout changes.
    const LPARAM amountDial = MAKELPARAM(162, 509);
    const struct {
        UINT down, up;
        WPARAM held;
        size_t menus;
    } cases[] = {{WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0},
                 {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 1}};
    for (const auto& c : cases) {
        // Calls recorded in the previous round would otherwise count towards this one.
        editor.dorv.host.clearCalls();
        // Posted messages wait in the queue until ticks() pumps them, in this order, so the
        // pointer is on the knob before the button goes down.
        PostMessageW(child, WM_MOUSEMOVE, 0, amountDial);
        PostMessageW(child, c.down, c.held, amountDial);
        PostMessageW(child, c.up, 0, amountDial);
        editor.ticks(3);
        const auto& populates = editor.dorv.host.calls().menuPopulates;
        // An ASSERT, because the checks below index the first entry.
        ASSERT_EQ(populates.size(), c.menus) << c.down;
        if (c.menus == 0) continue;
        // The menu's target is optional, so it must be present before its kind and id are read.
        ASSERT_TRUE(populates[0].has_value());
        EXPECT_EQ(populates[0]->kind, uint32_t(KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM));
        EXPECT_EQ(populates[0]->id, 0u);  // Amount
    }
}

}  // namespace
