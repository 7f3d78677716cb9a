// The editor window itself under X: sizes and zoom, frame decisions, file
// drops from a second X client, snapshots. A small product stands in for
// Dorv so the tests can shape the layout.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "png.h"
#include "probe_widget.h"
#include "test_plugin.h"
#include "x11_fixture.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/nanovg_pen.h"
#include "kit/ui/window/window.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <clap/ext/gui.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;
using kit::ui::Window;

fs::path scratch(const std::string& name) {
    return testsupport::scratchFolder("kit-ui", name);
}

// Sets an environment variable for one scope.
using testsupport::Env;

// Each round is one timer tick followed by a 16 ms pause, about 60 ticks a second, so 125 rounds
// take about two seconds. With realTime false the ticks follow one another without a pause, which
// suits a check on what a single tick does.
void tick(Window& w, int n, bool realTime = true) {
    for (int i = 0; i < n; ++i) {
        w.tick();
        if (realTime) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// Ticks until the window has drawn `frames` frames; false after 2 s.
bool tickUntilFrames(Window& w, int frames) {
    // The limit counts ticks: 125 of them at 16 ms make the 2 s. A window that has already drawn
    // enough frames isn't ticked at all.
    for (int i = 0; i < 125 && w.frameNumber() < frames; ++i) tick(w, 1);
    pinGlDriver();
    return w.frameNumber() >= frames;
}

// clap_window pairs the name of a window system with a union. The name tells the plug-in which
// member to read, so the X11 name and the x11 member must go together.
clap_window parentOf(const HostWindow& host) {
    clap_window w = {CLAP_WINDOW_API_X11, {}};
    w.x11 = host.window;
    return w;
}

// Runs the chain from logical size to pixels at five zooms: the size reported before the window
// has a parent, then the size of the picture actually drawn.
TEST(Window, ZoomGivesWindowsAndSnapshotsOfThePixelSize) {
    HostWindow host;
    TestPlugin plugin;
    // Odd sizes expose the rounding: at zoom 0.5, 200.5 x 150.5 becomes 201 x 151, and at 1.5,
    // 601.5 x 451.5 becomes 602 x 452. Truncation would be one pixel short in both directions.
    plugin.size = {401, 301};  // halves round away from zero
    for (double zoom : {0.5, 1.0, 1.5, 2.0, 3.0}) {
        const fs::path dir = scratch("zoom");
        // Declared before the window, so the variable is set while the window is built and stays
        // set until after the window is destroyed.
        Env frames("KIT_SHOT_FRAMES", dir.string());
        Window window(plugin, zoom);
        const uint32_t w = static_cast<uint32_t>(std::lround(401 * zoom));
        const uint32_t h = static_cast<uint32_t>(std::lround(301 * zoom));
        uint32_t gw = 0, gh = 0;
        ASSERT_TRUE(window.getSize(&gw, &gh));
        EXPECT_EQ(gw, w) << zoom;
        EXPECT_EQ(gh, h) << zoom;
        const clap_window parent = parentOf(host);
        ASSERT_TRUE(window.setParent(&parent));
        ASSERT_TRUE(tickUntilFrames(window, 2)) << zoom;
        const Image shot = readPng((dir / "frame-00001.png").string());
        EXPECT_EQ(shot.width, static_cast<int>(w)) << zoom;
        EXPECT_EQ(shot.height, static_cast<int>(h)) << zoom;
        // Background inside, grip marks in the corner.
        ASSERT_FALSE(shot.empty());
        const unsigned char* bg = shot.at(static_cast<int>(w) / 2, static_cast<int>(h) / 2);
        EXPECT_EQ(bg[0], 18);
        EXPECT_EQ(bg[1], 17);
        EXPECT_EQ(bg[2], 16);
    }
    // Asked after the loop, so errors raised while closing the last window count as well.
    EXPECT_EQ(xErrors(), 0);
}

// No parent is set here: sizes are negotiated before the window is embedded, as a host may do.
TEST(Window, SizeNegotiation) {
    TestPlugin plugin;
    {
        Window window(plugin, 2.0);  // 800 x 600 pixels, minimum 600 x 400
        // The two directions are handled separately: the width of 100 is raised to 600, while the
        // height of 900 is above its minimum of 400 and stays.
        uint32_t w = 100, h = 900;
        window.adjustSize(&w, &h);
        EXPECT_EQ(w, 600u);
        EXPECT_EQ(h, 900u);
        // adjustSize corrects a size in place, but setSize refuses one that is too small and
        // leaves the window as it was.
        EXPECT_FALSE(window.setSize(100, 900));  // below the minimum: refused
        EXPECT_TRUE(window.setSize(800, 600));   // the current size: nothing to do
        EXPECT_TRUE(window.setSize(1000, 700));
        // The view measures in logical units: 1000 x 700 pixels at zoom 2 are 500 x 350.
        EXPECT_FLOAT_EQ(window.view().size().width, 500);
        EXPECT_FLOAT_EQ(window.view().size().height, 350);
        window.getSize(&w, &h);
        EXPECT_EQ(w, 1000u);
        EXPECT_EQ(h, 700u);
        // Zoom keeps the view size and changes the pixels.
        window.setScale(1.0);
        window.getSize(&w, &h);
        EXPECT_EQ(w, 500u);
        EXPECT_EQ(h, 350u);
    }
    // The accepted size is the user's size in the plug-in's state.
    EXPECT_FLOAT_EQ(plugin.userSize().width, 500);
    // The window is gone by now, so this value can only come from the plug-in, where a later
    // window can pick it up.
    EXPECT_FLOAT_EQ(plugin.userSize().height, 350);
    // Clears the stored size, so the next window opens at the default 400 x 300 and not at 500 x
    // 350.
    plugin.setUserSize(0, 0);
    plugin.canResize = false;
    Window fixed(plugin, 1.0);
    uint32_t w = 999, h = 999;
    // Without resizing, both directions are brought back to the current size, even though 999 is
    // above any minimum.
    fixed.adjustSize(&w, &h);
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 300u);
    EXPECT_FALSE(fixed.setSize(999, 999));
    // The current size is still accepted, so a host that repeats it to a fixed window gets no
    // failure.
    EXPECT_TRUE(fixed.setSize(400, 300));
}

// A host that only offers the gui extension and agrees to every resize request.
struct ResizingHost {
    // Filled in call order with the sizes as the host received them, in pixels.
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    clap_host_gui gui{};
    clap_host host{};
    ResizingHost() {
        // The callbacks are plain C function pointers, so the lambdas can capture nothing and find
        // their object through host_data.
        gui.request_resize = [](const clap_host* h, uint32_t w, uint32_t hh) {
            static_cast<ResizingHost*>(h->host_data)->requests.emplace_back(w, hh);
            return true;
        };
        host.clap_version = CLAP_VERSION;
        // Points back at this object, so a ResizingHost must stay where it was built: a copy would
        // still record its requests in the original.
        host.host_data = this;
        // The id is compared by its characters, not by its address. Any other extension gets a
        // null pointer, which in CLAP means that the host lacks it.
        host.get_extension = [](const clap_host* h, const char* id) -> const void* {
            return std::string_view(id) == CLAP_EXT_GUI
                       ? &static_cast<ResizingHost*>(h->host_data)->gui
                       : nullptr;
        };
    }
};

TEST(Window, ResizeRequestsAreRaisedToTheMinimumAndAppliedWhenTheHostAgrees) {
    // Declared before the plug-in, which holds a pointer to it, and so destroyed after it.
    ResizingHost host;
    TestPlugin plugin(&host.host);
    Window window(plugin, 2.0);
    window.requestResize(100, 1000);  // as a grip drag far to the left would
    // One request, with the width already raised from 100 to 600: the host isn't asked for a size
    // that the window would refuse.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], (std::pair<uint32_t, uint32_t>{600, 1000}));
    uint32_t w = 0, h = 0;
    // The test doesn't call setSize, so the new size shows that the window applied it itself once
    // the host returned true.
    window.getSize(&w, &h);
    EXPECT_EQ(w, 600u);
    EXPECT_EQ(h, 1000u);
}

TEST(Window, ResizeIsRebuiltAndPhotographedOnce) {
    HostWindow host;
    TestPlugin plugin;
    // Counts runs of the layout callback: one for the first build and one for the resize make the
    // 2 expected below.
    int builds = 0;
    plugin.layout = [&](kit::ui::View& view) {
        ++builds;
        view.add(std::make_unique<Probe>(kit::ui::Rect{0, 0, 50, 50}));
    };
    const fs::path dir = scratch("resized");
    Env resized("KIT_SHOT_RESIZED", (dir / "resized.png").string());
    Window window(plugin, 1.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    // Opening the window isn't a resize, so its first frame leaves no picture.
    EXPECT_FALSE(fs::exists(dir / "resized.png"));
    ASSERT_TRUE(window.setSize(640, 480));
    // Checked before any tick: setSize rebuilds the widgets within the call and leaves only the
    // drawing to the next frame.
    EXPECT_EQ(builds, 2);
    // The rebuild replaces the old widgets. Had it added to them, the list would be longer than
    // two.
    EXPECT_EQ(window.view().widgets().size(), 2u);  // the header and the probe
    const int before = window.frameNumber();
    ASSERT_TRUE(tickUntilFrames(window, before + 1));
    const Image shot = readPng((dir / "resized.png").string());
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    // With the first picture removed, a second one would show up as a new file during the pointer
    // moves and ticks that follow.
    fs::remove(dir / "resized.png");
    window.view().pointerMove({10, 10}, false);
    window.view().pointerMove({20, 10}, false);
    tick(window, 10);
    EXPECT_FALSE(fs::exists(dir / "resized.png"));  // once per accepted size
}

// Counts its own ticks, so a test can compare them with the frames the window drew.
struct Animated : Probe {
    using Probe::Probe;
    int ticks = 0;
    void tick(double) override { ++ticks; }
};

TEST(Window, AnIdleEditorDrawsNothing) {
    HostWindow host;
    TestPlugin plugin;
    // The view owns the widget. This pointer is refreshed whenever layout runs, and a rebuild
    // would end the life of the widget it pointed to before.
    Animated* widget = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        widget = view.add(std::make_unique<Animated>(kit::ui::Rect{0, 0, 50, 50}));
    };
    Window window(plugin, 1.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    tick(window, 5);  // the window system's own exposes settle
    const int settled = window.frameNumber();
    tick(window, 125);  // two seconds of timer ticks, nothing changing
    EXPECT_EQ(window.frameNumber(), settled);

    // A parameter that moved draws one frame, then the editor is idle again.
    plugin.setValue(0, 0.75);
    // Five ticks, but one frame: the change is drawn once, and the ticks after it find nothing
    // new.
    tick(window, 5);
    EXPECT_EQ(window.frameNumber(), settled + 1);

    // An animating widget keeps frames coming.
    widget->anim = true;
    tick(window, 20);
    // The count stood at settled + 1, so seven more frames in 20 ticks are enough. The loose bound
    // leaves room for a slow machine.
    EXPECT_GE(window.frameNumber(), settled + 8);
    // Both counts start with the window, so equality means one widget tick for each drawn frame,
    // and none for the timer ticks that drew nothing.
    EXPECT_EQ(widget->ticks, window.frameNumber());
    EXPECT_EQ(xErrors(), 0);
}

// Each variable names a picture taken at its own moment, so the test stops just before and just
// after each moment to pin down the frame.
TEST(Window, SnapshotMomentsOfAnAnimatedEditor) {
    HostWindow host;
    TestPlugin plugin;
    int builds = 0;
    plugin.layout = [&](kit::ui::View& view) {
        ++builds;
        view.add(std::make_unique<Animated>(kit::ui::Rect{0, 0, 50, 50}))->anim = true;
    };
    const fs::path dir = scratch("moments");
    Env frames("KIT_SHOT_FRAMES", (dir / "frames").string());
    Env shot("KIT_SHOT", (dir / "shot.png").string());
    Env layout("KIT_SHOT_LAYOUT", (dir / "layout.png").string());
    Env edit("KIT_SHOT_EDIT", (dir / "edit.png").string());
    // The folder has to exist before the window starts to write its numbered frames into it.
    fs::create_directories(dir / "frames");
    Window window(plugin, 1.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    // Stops one frame early, so that the missing file here and the file found after the next frame
    // fix the moment at exactly 75.
    ASSERT_TRUE(tickUntilFrames(window, 74));
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
    ASSERT_TRUE(tickUntilFrames(window, 75));
    EXPECT_TRUE(fs::exists(dir / "shot.png"));  // the 75th frame
    // Frame capture numbers every frame from 1 without gaps.
    const int drawn = window.frameNumber();
    for (int i = 1; i <= drawn; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        EXPECT_TRUE(fs::exists(dir / "frames" / name)) << name;
    }
    // The loop above proves that frames 1 to drawn exist; an equal file count proves that there is
    // nothing else in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "frames"), fs::directory_iterator()),
              drawn);

    // A new view generation rebuilds the View and photographs the layout twice.
    plugin.generation = 1;
    // A single tick without a pause is enough for the window to notice the new generation and run
    // layout again.
    tick(window, 1, false);
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 1));
    EXPECT_TRUE(fs::exists(dir / "layout.png"));
    // Removed so that the second picture can be told from the first.
    fs::remove(dir / "layout.png");
    // The rebuilding tick draws the first frame, the wait before this one the second, and these 38
    // bring the count to 40.
    ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 38));
    EXPECT_TRUE(fs::exists(dir / "layout.png"));  // the 40th frame after the rebuild

    // A running text entry is photographed on its second frame.
    window.view().edit(window.view().widgets()[0].get());
    ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 1));
    EXPECT_FALSE(fs::exists(dir / "edit.png"));
    ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 1));
    EXPECT_TRUE(fs::exists(dir / "edit.png"));
}

// Owns the X clipboard with one UTF-8 text, as another program would.
struct ClipboardOwner {
    // Must stay the first member, because the initialiser of the window below uses it and members
    // are initialised in the order of declaration.
    Display* display = openDisplay();
    ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    std::string text;
    // The server hands out atoms, so both clients get the same number for the same name. False
    // creates the atom if it doesn't exist yet.
    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    explicit ClipboardOwner(std::string t) : text(std::move(t)) {
        XSetSelectionOwner(display, atom("CLIPBOARD"), window, CurrentTime);
        // Waits until the server has processed the claim, so the clipboard has its new owner
        // before the test goes on.
        XSync(display, False);
    }
    ~ClipboardOwner() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void serve() {
        // XPending doesn't block, whereas XNextEvent would wait for ever on an empty queue and the
        // editor would get no more ticks.
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != SelectionRequest) continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            // A client may first ask which formats are on offer. The answer is a list of atoms,
            // which Xlib expects as an array of longs when the format is 32.
            if (r.target == atom("TARGETS")) {
                const Atom targets[] = {atom("UTF8_STRING")};
                XChangeProperty(display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets), 1);
            } else {
                // Any target other than TARGETS gets the same bytes, labelled with the type that
                // was asked for.
                XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                int(text.size()));
            }
            XEvent n{};
            // The notice tells the requestor that the property is ready to read, so it's sent
            // after the property is written. A property of None here would mean a refusal.
            n.xselection.type = SelectionNotify;
            n.xselection.requestor = r.requestor;
            n.xselection.selection = r.selection;
            n.xselection.target = r.target;
            n.xselection.property = r.property;
            n.xselection.time = r.time;
            XSendEvent(display, r.requestor, False, NoEventMask, &n);
            XFlush(display);
        }
    }
    // Sends the key straight to the target window, so the test doesn't depend on keyboard focus.
    // No Ctrl key is really down: the state field alone carries it.
    void pressCtrlV(::Window target) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = display;
        e.xkey.window = target;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.state = ControlMask;
        // Keycodes depend on the keyboard map of the server, so the code for v is looked up.
        e.xkey.keycode = XKeysymToKeycode(display, XK_v);
        e.xkey.same_screen = True;
        XSendEvent(display, target, False, KeyPressMask, &e);
        XFlush(display);
    }
};

TEST(Window, CtrlVPastesTheClipboardIntoARunningEntry) {
    HostWindow host;
    TestPlugin plugin;
    Probe* field = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        field = view.add(std::make_unique<Probe>(kit::ui::Rect{0, 0, 100, 100}));
    };
    Window window(plugin, 1.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    const ::Window editor = host.children().at(0);
    // The text ends in a euro sign and has a decimal comma. The entry should turn the comma into a
    // point and drop the euro sign, leaving "12.5 dB".
    ClipboardOwner clipboard("12,5 dB\xe2\x82\xac");
    window.view().edit(field);
    clipboard.pressCtrlV(editor);
    // The paste needs both sides in turn: a tick lets the editor ask for the text, serve answers,
    // and a later tick reads the answer. It gives up after 60 rounds, about one second.
    for (int i = 0; i < 60 && window.view().entry().text != "12.5 dB"; ++i) {
        tick(window, 1);
        clipboard.serve();
    }
    EXPECT_EQ(window.view().entry().text, "12.5 dB");
}

// Adds a faint white veil to its offscreen layer every frame and shows the layer.
struct Accumulator : Probe {
    explicit Accumulator(kit::ui::Rect r, kit::ui::Layer* layer) : Probe(r), layer(layer) {}
    kit::ui::Layer* layer;
    void prerender(NVGcontext* vg, float scale, double) override {
        // A layer is measured in pixels: bounds of 100 x 100 need 100 x 100 at scale 1 and 200 x
        // 200 at scale 2.
        const int w = int(std::lround(bounds.w * scale)), h = int(std::lround(bounds.h * scale));
        if (!layer->ensure(vg, w, h)) return;
        layer->bind();
        nvgBeginFrame(vg, bounds.w, bounds.h, scale);
        nvgBeginPath(vg);
        // Starts at 0, 0 because the layer has its own origin; the position of the widget matters
        // only when draw puts the layer on screen.
        nvgRect(vg, 0, 0, bounds.w, bounds.h);
        nvgFillColor(vg, nvgRGBAf(1, 1, 1, 0.1f));
        nvgFill(vg);
        // NanoVG collects the shapes and sends them to OpenGL here, so this has to come before
        // unbind or the veil would miss the layer.
        nvgEndFrame(vg);
        kit::ui::Layer::unbind();
    }
    void draw(NVGcontext* vg) override {
        nvgBeginPath(vg);
        nvgRect(vg, bounds.x, bounds.y, bounds.w, bounds.h);
        // The pattern has the same origin and size as the rectangle, so the layer's image fills it
        // exactly once.
        nvgFillPaint(vg, nvgImagePattern(vg, bounds.x, bounds.y, bounds.w, bounds.h, 0,
                                         layer->image(), 1.0f));
        nvgFill(vg);
    }
};

TEST(Window, LayersKeepTheirImageUntilTheirPixelSizeChanges) {
    HostWindow host;
    TestPlugin plugin;
    plugin.layout = [&](kit::ui::View& view) {
        view.add(std::make_unique<Accumulator>(kit::ui::Rect{0, 0, 100, 100}, view.layer()));
    };
    const fs::path dir = scratch("layers");
    Env frames("KIT_SHOT_FRAMES", dir.string());
    Window window(plugin, 1.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 10));
    auto grey = [&](int frame, int x, int y) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame);
        const Image image = readPng((dir / name).string());
        // A picture that is absent or unreadable gives -1, which fails the expectation on that
        // frame instead of reading a pixel that isn't there.
        return image.empty() ? -1 : int(image.at(x, y)[0]);
    };
    // A veil covers a tenth of the way to white, 0.1 x 255 = 25.5. Three give about 69 and ten
    // about 166, well over the 40 apart asked for next.
    EXPECT_NEAR(grey(1, 50, 50), 26, 3);                // one veil on black
    EXPECT_GT(grey(10, 50, 50), grey(3, 50, 50) + 40);  // veils pile up
    const int before = window.frameNumber();
    window.setScale(2.0);
    ASSERT_TRUE(tickUntilFrames(window, before + 1));
    // Pixel 100, 100 at scale 2 is the same spot as 50, 50 before. One veil's worth of grey means
    // that the old image wasn't carried over.
    EXPECT_NEAR(grey(before + 1, 100, 100), 26, 3);  // a new layer, black again
}

// Plays the drag source of an XDND drag with its own X connection.
struct DragSource {
    Display* display = openDisplay();
    ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    std::string uriList;
    // Empty until the editor replies, which keeps a missing answer apart from a refusal.
    std::optional<bool> status, finished;

    ~DragSource() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    // XDND messages name the source window in the first of their five longs; the meaning of the
    // other four depends on the type.
    void send(::Window target, const char* type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }

    void serve() {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // The property is written before the notice is sent, since the notice is the sign
                // for the editor to read it.
                XChangeProperty(display, r.requestor, r.property, atom("text/uri-list"), 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uriList.data()),
                                static_cast<int>(uriList.size()));
                XEvent n{};
                n.xselection.type = SelectionNotify;
                n.xselection.requestor = r.requestor;
                n.xselection.selection = r.selection;
                n.xselection.target = r.target;
                n.xselection.property = r.property;
                n.xselection.time = r.time;
                XSendEvent(display, r.requestor, False, NoEventMask, &n);
                XFlush(display);
            } else if (e.type == ClientMessage) {
                // The lowest bit of the second long says whether the target would take a drop at
                // this place; in XdndFinished it says whether the drop was carried out.
                if (e.xclient.message_type == atom("XdndStatus")) status = e.xclient.data.l[1] & 1;
                if (e.xclient.message_type == atom("XdndFinished"))
                    finished = e.xclient.data.l[1] & 1;
            }
        }
    }

    // Enter, move to (x, y) of the target, wait for the status, drop, wait
    // for the end; the editor is ticked meanwhile as its host would.
    void drag(Window& editor, ::Window target, int x, int y) {
        // The source must own the selection before the editor hears of the drag, because the
        // editor fetches the file list from the owner.
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        // The top byte holds the protocol version, 5. The lowest bit stays clear because the types
        // fit into the three longs that follow; here there is one.
        send(target, "XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
        int rx = 0, ry = 0;
        ::Window child = 0;
        // Positions are sent in root window coordinates, so the point is translated first and then
        // packed with x in the upper 16 bits: 300, 300 becomes 300 x 65536 + 300.
        XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        send(target, "XdndPosition", 0, (long(rx) << 16) | ry, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        for (int i = 0; i < 100 && !status; ++i) {
            tick(editor, 1);
            serve();
        }
        // Sent even after a refusal, so a test can check that the editor ends such a drop without
        // delivering any files.
        send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        for (int i = 0; i < 100 && !finished; ++i) {
            tick(editor, 1);
            serve();
        }
    }
};

TEST(Window, FilesDraggedFromAnotherClientReachTheAcceptingWidget) {
    HostWindow host;
    TestPlugin plugin;
    Probe* target = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        target = view.add(std::make_unique<Probe>(kit::ui::Rect{100, 100, 100, 100}));
        target->filesHere = true;
    };
    const fs::path dir = scratch("drop");
    Env dropShot("KIT_SHOT_DROP", (dir / "drop.png").string());
    // At zoom 2 the widget covers pixels 200 to 400 in both directions, so the drop at 20, 20
    // misses it and the one at 300, 300 hits its middle.
    Window window(plugin, 2.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));
    const auto children = host.children();
    ASSERT_EQ(children.size(), 1u);

    {  // Off the widget: refused, and the drop does nothing.
        DragSource source;
        source.uriList = "file:///tmp/a%20b.wav\r\n";
        source.drag(window, children[0], 20, 20);
        ASSERT_TRUE(source.status.has_value());
        EXPECT_FALSE(*source.status);
        ASSERT_TRUE(source.finished.has_value());
        EXPECT_FALSE(*source.finished);
        EXPECT_TRUE(target->dropped.empty());
    }
    {  // On it (pixels are twice the view units).
        // A new source starts with empty answers, so nothing left from the refused drag can
        // satisfy the checks.
        DragSource source;
        source.uriList =
            "# a comment\r\nfile:///tmp/a%20b.wav\r\nhttp://x/y\r\nfile://localhost/k\r\n";
        source.drag(window, children[0], 300, 300);
        ASSERT_TRUE(source.status.has_value());
        EXPECT_TRUE(*source.status);
        ASSERT_TRUE(source.finished.has_value());
        EXPECT_TRUE(*source.finished);
        // The comment line and the http address are skipped, %20 becomes a space, and the
        // localhost part is removed, which leaves two local paths in their original order.
        EXPECT_EQ(target->dropped, (std::vector<std::string>{"/tmp/a b.wav", "/k"}));
        EXPECT_FALSE(target->fileHover);
    }
    tick(window, 3);
    EXPECT_EQ(readPng((dir / "drop.png").string()).width, 800);
    EXPECT_EQ(xErrors(), 0);
}

// Draws the shared routines so a snapshot shows them.
struct Gallery : Probe {
    using Probe::Probe;
    void draw(NVGcontext* vg) override {
        using namespace kit::ui;
        // The two flags are active and hover, so the three buttons show one state each and the
        // last one has neither.
        drawButton(vg, {20, 20, 90, 32}, "Active", true, false);
        drawButton(vg, {120, 20, 90, 32}, "Hover", false, true);
        drawButton(vg, {220, 20, 90, 32}, "Rest", false, false);
        drawLamp(vg, {340, 36}, true);
        drawLamp(vg, {370, 36}, false);
        drawLabel(vg, 20, 80, "label style", rgb(colour::secondaryText),
                  NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        // The escapes are two accented letters of two UTF-8 bytes each, so the snapshot covers
        // text beyond ASCII.
        drawText(vg, 20, 100, "Caf\xc3\xa9 \xc3\x85 text", "text", 16, rgb(colour::primaryText),
                 NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        drawText(vg, 20, 124, "mono 0123", "mono", 13, role(Role::AccentText),
                 NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        static const kit::glyph::Command wave[] = {
            {kit::glyph::CommandKind::MoveTo, 0.08f, 0.5f, 0, 0, 0, 0},
            {kit::glyph::CommandKind::CubicTo, 0.92f, 0.5f, 0.3f, 0.0f, 0.7f, 1.0f},
        };
        drawGlyph(vg, {300, 80, 48, 48}, wave, role(Role::Accent), 0.5f);
        // A radius of 40 is more than the bar's height of 20 allows, so the ends come out as half
        // circles of radius 10. The call only lays the path; the fill below paints it.
        roundedRect(vg, {20, 150, 200, 20}, 40);  // a capsule
        nvgFillColor(vg, role(Role::AccentDim));
        nvgFill(vg);
    }
};

TEST(Window, HelpAndMenuSnapshotsShowOverlayAndPanels) {
    HostWindow host;
    TestPlugin plugin;
    Gallery* gallery = nullptr;
    plugin.layout = [&](kit::ui::View& view) {
        gallery = view.add(std::make_unique<Gallery>(kit::ui::Rect{0, 0, 400, 200}));
        gallery->helpCard = kit::ui::Help{"Gallery", "Every shared drawing routine at once."};
    };
    const fs::path dir = scratch("overlays");
    Env help("KIT_SHOT_HELP", (dir / "help.png").string());
    Env menu("KIT_SHOT_MENU", (dir / "menu.png").string());
    Window window(plugin, 2.0);
    const clap_window parent = parentOf(host);
    ASSERT_TRUE(window.setParent(&parent));
    ASSERT_TRUE(tickUntilFrames(window, 1));

    window.view().helpMode = true;
    // The point lies inside the gallery, which makes its card the one to show. The move comes
    // after help mode is switched on, so it is handled as a help hover.
    window.view().pointerMove({50, 50}, false);
    for (int i = 0; i < 3; ++i) {  // two frames in help mode take the picture
        // Nothing changes between these frames and an idle editor draws nothing, so each one has
        // to be asked for.
        window.requestFrame();
        ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 1));
    }
    EXPECT_EQ(readPng((dir / "help.png").string()).width, 800);
    // Help mode ends before the menu opens, so the overlay stays out of the second picture.
    window.view().leaveHelp();

    std::vector<kit::ui::MenuItem> items(3);
    items[0].label = "Reset to 1.00 kHz";
    items[1].kind = kit::ui::MenuItem::Kind::Separator;
    items[2].kind = kit::ui::MenuItem::Kind::Submenu;
    items[2].label = "Host";
    // The child has to exist before it's filled in through its index below.
    items[2].children.resize(1);
    items[2].children[0].label = "Learn";
    items[2].children[0].checked = true;
    window.view().openMenu(std::move(items), {300, 150});
    const auto* panel = &window.view().menu()->panels()[0];
    // Five units inside the Host row, the one with children. The row's position is read before the
    // move is handled, so the panel pointer isn't used after the menu may have changed its panels.
    window.view().pointerMove({panel->rows[2].x + 5, panel->rows[2].y + 5}, false);
    for (int i = 0; i < 3; ++i) {
        window.requestFrame();
        ASSERT_TRUE(tickUntilFrames(window, window.frameNumber() + 1));
    }
    // The window is 300 units high, 600 pixels at zoom 2, and the picture covers all of it, not
    // just the menu.
    EXPECT_EQ(readPng((dir / "menu.png").string()).height, 600);
}

}  // namespace
}  // namespace uitest
