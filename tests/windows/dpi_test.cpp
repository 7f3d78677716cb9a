// Dorv's editor on a screen of KIT_TEST_DPI dots per inch (Wine's LogPixels,
// set by dpi.cmake before this program starts), embedded in a per-monitor
// DPI aware host as current hosts are: the sizes the gui extension reports
// and asks the host for are physical pixels, the screen's scale times the
// zoom, and the frames are drawn at that size.
#include "kit/ui/toolkit/display_scale.h"
#include "support/dorv.h"
#include "support/scratch.h"
#include "ui/png.h"
#include "windows/host_window.h"

#include <windows.h>

#include <clap/ext/gui.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;
using Size = std::pair<uint32_t, uint32_t>;

double screenScale() {
    const char* dpi = std::getenv("KIT_TEST_DPI");
    return (dpi ? std::atof(dpi) : 96.0) / 96.0;
}

Size pixels(double zoom, double width = 1000, double height = 600) {
    const double s = zoom * screenScale();
    return {uint32_t(std::lround(width * s)), uint32_t(std::lround(height * s))};
}

// A host window made per-monitor DPI aware, as a DPI-aware host's are.
struct AwareHost {
    kit::ui::DpiAwareScope aware;
    windowstest::HostWindow window;
};

struct Editor {
    dorvtest::Dorv dorv;
    const clap_plugin_gui* gui = nullptr;

    explicit Editor(double zoom) {
        if (zoom != 1.0) {
            EXPECT_TRUE(dorv->loadState(dorvtest::stateWithZoom(dorv, zoom)));
        }
        gui = dorv->guiExt();
        EXPECT_TRUE(gui && dorv->guiCreate(CLAP_WINDOW_API_WIN32, false));
    }
    const clap_plugin* plugin() const { return dorv->plugin(); }
    Size size() const {
        Size s;
        gui->get_size(plugin(), &s.first, &s.second);
        return s;
    }
    bool embed(const AwareHost& host) {
        const clap_window w = host.window.parent();
        return gui->set_parent(plugin(), &w);
    }
    Size childSize(const AwareHost& host) const {
        RECT client = {};
        GetClientRect(host.window.children().at(0), &client);
        return {uint32_t(client.right - client.left), uint32_t(client.bottom - client.top)};
    }
    bool waitFor(const fs::path& file) {
        for (int i = 0; i < 150 && !fs::exists(file); ++i) {
            windowstest::pumpMessages();
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return fs::exists(file);
    }
};

TEST(WindowsDpi, TheEditorOpensAtTheScreensScaleTimesItsZoom) {
    for (double zoom : {1.0, 1.2}) {
        SCOPED_TRACE(zoom);
        const fs::path dir = testsupport::scratchFolder("dorv-dpi", "open");
        testsupport::Env frames("KIT_SHOT_FRAMES", dir.string());
        AwareHost host;
        Editor editor(zoom);
        EXPECT_EQ(editor.size(), pixels(zoom));
        ASSERT_TRUE(editor.embed(host));
        EXPECT_EQ(editor.size(), pixels(zoom));
        EXPECT_EQ(editor.childSize(host), pixels(zoom));
        // Opening at the screen's scale needs no resize afterwards.
        EXPECT_TRUE(editor.dorv.host.calls().resizeRequests.empty());
        ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png"));
        const uitest::Image shot = uitest::readPng((dir / "frame-00001.png").string());
        EXPECT_EQ(Size(shot.width, shot.height), pixels(zoom));
        editor.dorv->guiDestroy();
    }
}

// Host sizes are physical pixels: the minimum grows with the screen's scale,
// and a zoom change asks the host for the new physical size. (Every size
// here fits the 2560 x 1600 screen at 192 DPI: larger ones are clamped.)
TEST(WindowsDpi, HostSizesAndRequestsArePhysicalPixels) {
    AwareHost host;
    Editor editor(1.0);
    ASSERT_TRUE(editor.embed(host));
    uint32_t w = 10, h = 10;
    ASSERT_TRUE(editor.gui->adjust_size(editor.plugin(), &w, &h));
    EXPECT_EQ(Size(w, h), pixels(1.0, 1000, 520));
    const Size larger = pixels(1.0, 1200, 700);
    EXPECT_TRUE(editor.gui->set_size(editor.plugin(), larger.first, larger.second));
    EXPECT_EQ(editor.size(), larger);
    EXPECT_EQ(editor.childSize(host), larger);

    ASSERT_TRUE(editor.dorv->loadState(dorvtest::stateWithZoom(editor.dorv, 0.75)));
    const auto& requests = editor.dorv.host.calls().resizeRequests;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Size(requests.back().width, requests.back().height), pixels(0.75, 1200, 700));
    EXPECT_EQ(editor.size(), pixels(0.75, 1200, 700));
    // The host's own scale is not taken: the window system's is.
    EXPECT_FALSE(editor.gui->set_scale(editor.plugin(), 3.0));
    EXPECT_EQ(editor.size(), pixels(0.75, 1200, 700));
    editor.dorv->guiDestroy();
}

}  // namespace
