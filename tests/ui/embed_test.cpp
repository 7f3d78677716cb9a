// Dorv's editor embedded by our CLAP host in a parent window the test owns:
// the whole life of the editor through the plug-in's gui and timer calls.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "png.h"
#include "support/dorv.h"
#include "x11_fixture.h"

#include <GL/glx.h>
#include <clap/ext/gui.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;

// The folder is emptied on each call. The tests wait for fixed file names, so a picture left from
// an earlier round would otherwise end the wait at once.
fs::path scratch(const std::string& name) {
    return testsupport::scratchFolder("dorv-embed", name);
}

using testsupport::Env;

using testsupport::readFile;

// Freed memory handed back to the system first: the GL driver's large
// framebuffer blocks otherwise stay in the allocator's free lists for a while.
long residentKb() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number follows the six characters of "VmRSS:"; atol skips the blanks before it and stops
    // at the unit. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The calls have an order: create() fetches the gui pointer that embed() and size() use unchecked,
// and embed() needs the created editor. Tests that check what closing leaves behind call
// guiDestroy themselves.
struct Editor {
    dorvtest::Dorv dorv;
    const clap_plugin_gui* gui = nullptr;

    bool create() {
        gui = dorv->guiExt();
        return gui && dorv->guiCreate(CLAP_WINDOW_API_X11, false);
    }
    const clap_plugin* plugin() const { return dorv->plugin(); }
    bool embed(const HostWindow& host) {
        // The api string tells the plug-in which member of the union is valid, so it has to agree
        // with the x11 member set next.
        clap_window w = {CLAP_WINDOW_API_X11, {}};
        w.x11 = host.window;
        const bool embedded = gui->set_parent(plugin(), &w);
        pinGlDriver();
        return embedded;
    }
    std::pair<uint32_t, uint32_t> size() const {
        // The call's result is not looked at. If it wrote nothing, 0 x 0 would come back, which
        // matches no size expected here.
        uint32_t w = 0, h = 0;
        gui->get_size(plugin(), &w, &h);
        return {w, h};
    }
    // Host timer ticks at the given period (hosts may tick slower than asked).
    void ticks(int n, int periodMs = 16) {
        // No event loop runs in the tests: the editor's timer fires only from here, and the sleep
        // lets real time pass between ticks.
        for (int i = 0; i < n; ++i) {
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
    }
    bool waitFor(const fs::path& file, int periodMs = 16) {
        // Gives up after 150 ticks, about 2.4 s at 16 ms or 5 s at 33 ms. The file is looked up
        // again at the end, so a timeout returns false.
        for (int i = 0; i < 150 && !fs::exists(file); ++i) ticks(1, periodMs);
        ticks(1, periodMs);  // written whole by then
        return fs::exists(file);
    }
};

TEST(Embedding, CreateEmbedDrawAndDestroyLeaveNothingBehind) {
    HostWindow host;
    const fs::path dir = scratch("life");
    // Set before the editor is created and declared before it, so the variable is there for the
    // editor's whole life and is removed after it.
    Env frames("KIT_SHOT_FRAMES", dir.string());
    Editor editor;
    ASSERT_TRUE(editor.create());
    const auto timers = editor.dorv.host.activeTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].periodMs, 16u);
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{1000, 600}));

    ASSERT_TRUE(editor.embed(host));
    EXPECT_EQ(glXGetCurrentContext(), nullptr);  // none of the editor's left current
    // Visible at once, without a show call; ticks at 30 Hz are enough.
    ASSERT_EQ(host.children().size(), 1u);
    EXPECT_TRUE(host.childMapped(host.children()[0]));
    ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png", 33));
    const Image shot = readPng((dir / "frame-00001.png").string());
    EXPECT_EQ(shot.width, 1000);
    EXPECT_EQ(shot.height, 600);
    // The editor is already visible, so the first call checks that a redundant show is accepted;
    // hide and show then follow as a host may send them.
    EXPECT_TRUE(editor.gui->show(editor.plugin()));
    EXPECT_TRUE(editor.gui->hide(editor.plugin()));
    EXPECT_TRUE(editor.gui->show(editor.plugin()));
    editor.ticks(3);

    editor.dorv->guiDestroy();
    // Closing must remove the child window and the timer and leave no GL context current in the
    // host's thread, while the host's own window lives on.
    EXPECT_TRUE(host.children().empty());
    EXPECT_TRUE(editor.dorv.host.activeTimers().empty());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(xErrors(), 0);
}

TEST(Embedding, FiftyCyclesKeepMemoryFlat) {
    HostWindow host;
    Editor editor;
    // Marked as possibly unused because the comparison at the end is left out under the address
    // and thread sanitizers, where memory use says little about the editor.
    [[maybe_unused]] long afterWarmUp = 0;
    // One plug-in instance serves all rounds; only its editor is created and destroyed, so growth
    // points to the editor and not to loading the plug-in.
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_TRUE(editor.create()) << cycle;
        ASSERT_TRUE(editor.embed(host)) << cycle;
        editor.ticks(3, 1);
        editor.dorv->guiDestroy();
        ASSERT_TRUE(host.children().empty()) << cycle;
        // The baseline is taken after the tenth round, when one-time allocations have been made.
        // Rounds 10 to 49 are the forty that are measured, with 40 * 64 = 2560 kB allowed in
        // total.
        if (cycle == 9) afterWarmUp = residentKb();
    }
    EXPECT_EQ(xErrors(), 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Forty more editors may not cost more than a few pages each.
    EXPECT_LT(residentKb() - afterWarmUp, 40 * 64) << "kB grown over 40 editors";
#endif
}

TEST(Embedding, HostSizesBelowTheMinimumAreRefusedWithTheAdjustedSize) {
    HostWindow host;
    const fs::path dir = scratch("resize");
    Env resized("KIT_SHOT_RESIZED", (dir / "resized.png").string());
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    EXPECT_TRUE(editor.gui->can_resize(editor.plugin()));
    uint32_t w = 500, h = 300;
    // adjust_size raises each side to its minimum: 500 to 1000 and 300 to 520. The minimum height
    // is lower than the default of 600.
    ASSERT_TRUE(editor.gui->adjust_size(editor.plugin(), &w, &h));
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 520u);
    // set_size does not adjust by itself: it refuses and keeps the old size, so a host has to ask
    // adjust_size first.
    EXPECT_FALSE(editor.gui->set_size(editor.plugin(), 500, 300));
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{1000, 600}));
    EXPECT_TRUE(editor.gui->set_size(editor.plugin(), 1200, 700));
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{1200, 700}));
    // The reported size could change without the drawing following, so the picture taken after the
    // resize is measured as well.
    ASSERT_TRUE(editor.waitFor(dir / "resized.png"));
    const Image shot = readPng((dir / "resized.png").string());
    EXPECT_EQ(shot.width, 1200);
    EXPECT_EQ(shot.height, 700);
}

using dorvtest::stateWithZoom;

TEST(Embedding, ZoomFromTheStateGivesEditorsOfThePixelSize) {
    HostWindow host;
    for (double zoom : {0.5, 1.0, 1.5, 2.0, 3.0}) {
        const fs::path dir = scratch("zoom");
        Env frames("KIT_SHOT_FRAMES", dir.string());
        Editor editor;
        ASSERT_TRUE(editor.dorv->loadState(stateWithZoom(editor.dorv, zoom))) << zoom;
        ASSERT_TRUE(editor.create());
        // A zoom at which the smallest editor (1000x520) would not fit the
        // screen is drawn at the largest that fits.
        const Screen* screen = DefaultScreenOfDisplay(host.display);
        const double scale =
            std::min({zoom, WidthOfScreen(screen) / 1000.0, HeightOfScreen(screen) / 520.0});
        const auto expected = std::pair<uint32_t, uint32_t>{uint32_t(std::lround(1000 * scale)),
                                                            uint32_t(std::lround(600 * scale))};
        EXPECT_EQ(editor.size(), expected) << zoom;
        ASSERT_TRUE(editor.embed(host));
        ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png")) << zoom;
        const Image shot = readPng((dir / "frame-00001.png").string());
        EXPECT_EQ(shot.width, int(expected.first)) << zoom;
        EXPECT_EQ(shot.height, int(expected.second)) << zoom;
    }
}

TEST(Embedding, ZoomChangedWhileOpenAsksTheHostForTheNewSize) {
    HostWindow host;
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    editor.ticks(2);
    // Asked even though this host never called can_resize.
    ASSERT_TRUE(editor.dorv->loadState(stateWithZoom(editor.dorv, 2.0)));
    // The last request is the one that counts, in pixels: 1000 x 600 at zoom 2 is 2000 x 1200. The
    // editor reports that size right after the load, before another tick.
    const auto& requests = editor.dorv.host.calls().resizeRequests;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().width, 2000u);
    EXPECT_EQ(requests.back().height, 1200u);
    EXPECT_EQ(editor.size(), (std::pair<uint32_t, uint32_t>{2000, 1200}));
    // A few more ticks let the editor draw at the new size, so that X errors caused by the change
    // have a chance to arrive before the count is read.
    editor.ticks(3);
    EXPECT_EQ(xErrors(), 0);
}

// The state `dorv` saves with its editor size replaced.
std::vector<uint8_t> stateWithSize(const dorvtest::Dorv& dorv, const std::string& width,
                                   const std::string& height) {
    const auto saved = dorv->saveState();
    std::string text = saved ? std::string(saved->begin(), saved->end()) : "";
    for (const auto& [key, value] : {std::pair{"\nui.width=", width}, {"\nui.height=", height}}) {
        const size_t at = text.find(key);
        if (at == std::string::npos) return {};
        text.replace(at, text.find('\n', at + 1) - at, key + value);
    }
    return {text.begin(), text.end()};
}

// A size too large for the screen, from a saved state, a zoom or the host,
// never reaches the window: the editor opens at what the screen shows, and
// the state keeps the user's size.
TEST(Embedding, SizesBeyondTheScreenAreClampedWhereverTheyComeFrom) {
    HostWindow host;
    const Screen* screen = DefaultScreenOfDisplay(host.display);
    const auto full = std::pair<uint32_t, uint32_t>{uint32_t(WidthOfScreen(screen)),
                                                    uint32_t(HeightOfScreen(screen))};
    for (const char* side : {"20000", "32767", "40000"}) {
        const fs::path dir = scratch("huge");
        Env frames("KIT_SHOT_FRAMES", dir.string());
        Editor editor;
        ASSERT_TRUE(editor.dorv->loadState(stateWithSize(editor.dorv, side, side)));
        ASSERT_TRUE(editor.create());
        EXPECT_EQ(editor.size(), full) << side;
        ASSERT_TRUE(editor.embed(host));
        ASSERT_TRUE(editor.waitFor(dir / "frame-00001.png")) << side;
        const Image shot = readPng((dir / "frame-00001.png").string());
        EXPECT_EQ(std::pair(uint32_t(shot.width), uint32_t(shot.height)), full) << side;

        uint32_t w = 40000, h = 40000;
        ASSERT_TRUE(editor.gui->adjust_size(editor.plugin(), &w, &h));
        EXPECT_EQ(std::pair(w, h), full);
        EXPECT_FALSE(editor.gui->set_size(editor.plugin(), full.first + 1, full.second));
        EXPECT_FALSE(editor.gui->set_size(editor.plugin(), full.first, full.second + 1));
        // A zoom asks the host for no more than the screen either.
        ASSERT_TRUE(editor.dorv->loadState(stateWithZoom(editor.dorv, 3.0)));
        for (const auto& request : editor.dorv.host.calls().resizeRequests) {
            EXPECT_LE(request.width, full.first) << side;
            EXPECT_LE(request.height, full.second) << side;
        }
        EXPECT_LE(editor.size().first, full.first);
        EXPECT_LE(editor.size().second, full.second);
        editor.ticks(2);
        // The user's own size stays in the state until the user changes it.
        const auto saved = editor.dorv->saveState();
        ASSERT_TRUE(saved);
        const std::string text(saved->begin(), saved->end());
        EXPECT_NE(text.find("\nui.width=" + std::string(side) + "\n"), std::string::npos);
    }
    EXPECT_EQ(xErrors(), 0);
}

TEST(Embedding, MarkExportAndStatisticsLine) {
    HostWindow host;
    const fs::path dir = scratch("mark");
    // A path without extension: the export adds .svg, .png and -dark.png to it. The wait below is
    // for the dark picture, and the other two files are read right after it, so they must be
    // complete by then.
    Env logo("KIT_SHOT_LOGO", (dir / "mark").string());
    Env shot("KIT_SHOT", (dir / "never.png").string());
    Editor editor;
    ASSERT_TRUE(editor.create());
    ASSERT_TRUE(editor.embed(host));
    ASSERT_TRUE(editor.waitFor(dir / "mark-dark.png"));

    const std::string svg = readFile(dir / "mark.svg");
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                        "viewBox=\"0 0 256 256\">\n<g fill=\"none\" stroke=\"#edb793\" ",
                        0),
              0u);
    EXPECT_NE(
        svg.find("<path stroke-width=\"72.96\" stroke-opacity=\"0.050\" d=\"M 47.36 128.00 C "),
        std::string::npos);
    const Image mark = readPng((dir / "mark.png").string());
    const Image dark = readPng((dir / "mark-dark.png").string());
    ASSERT_EQ(mark.width, 256);
    ASSERT_EQ(dark.height, 256);
    EXPECT_EQ(mark.at(2, 2)[3], 0);  // transparent around the mark
    EXPECT_EQ(dark.at(2, 2)[0], 5);
    EXPECT_EQ(dark.at(2, 2)[3], 255);
    // The line's core on the left end of the wave, in the accent colour.
    const unsigned char* core = mark.at(50, 128);
    EXPECT_EQ(core[3], 255);
    EXPECT_NEAR(core[0], 0xED, 2);
    EXPECT_NEAR(core[1], 0xB7, 2);
    EXPECT_NEAR(core[2], 0x93, 2);

    // Idle: the 75th frame never comes; closing prints the statistics.
    editor.ticks(10);
    // Capturing starts just before closing, so the text holds what destroying the editor prints
    // and nothing from the ticks.
    testing::internal::CaptureStdout();
    editor.dorv->guiDestroy();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(dir / "never.png"));
    // The start values would fail the checks below, so a field that was not read cannot pass
    // unnoticed.
    int busiest = -1;
    unsigned divider = 0;
    double ms = -1;
    char tail[16] = "";
    ASSERT_EQ(
        std::sscanf(out.c_str(),
                    "   frames: %d in the busiest second, a frame every %u tick(s), %lf ms %15s",
                    &busiest, &divider, &ms, tail),
        4)
        << out;
    EXPECT_GE(busiest, 1);
    EXPECT_TRUE(divider == 1 || divider == 2);
    EXPECT_EQ(std::string(tail), "each");
    EXPECT_EQ(out.back(), '\n');
    // "ms each\n" has 8 characters. Finding its first occurrence 8 before the end shows that the
    // statistics are printed once and that nothing follows them.
    EXPECT_EQ(out.find("ms each\n"), out.size() - 8);
}

}  // namespace
}  // namespace uitest
