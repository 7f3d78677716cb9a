// Dorv's editor as a VST3 view in an X11 window (under Xvfb in the test
// runs): attach, timer ticks from the frame's run loop, detach.
#include "host/vst3_host.h"

#include "ui/x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using vst3host::ComponentHandler;
using vst3host::HostContext;
using vst3host::Module;
using vst3host::Owned;
using vst3host::PlugFrame;
using vst3host::Plugin;
using vst3host::RunLoop;

// The module stays loaded for the whole test program, as hosts keep it: the
// GL driver the editor brings in keeps a little memory until exit, and the
// leak checker can only name (and let pass) a driver that is still loaded.
const Module& loaded(const char* path) {
    static std::map<std::string, std::unique_ptr<Module>>* modules =
        new std::map<std::string, std::unique_ptr<Module>>;
    auto& module = (*modules)[path];
    if (!module) {
        std::string error;
        module = Module::open(path, &error);
        if (!module) ADD_FAILURE() << error;
    }
    return *module;
}

bool haveDisplay() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

TEST(Vst3DorvEditor, AttachesToAnX11WindowTicksAndDetaches) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    uitest::HostWindow host(1400, 900);
    ASSERT_TRUE(host.display);
    const ::Window parent = host.window;
    {
        std::string error;
        Owned<HostContext> context(new HostContext);
        Owned<ComponentHandler> handler(new ComponentHandler);
        auto dorv = Plugin::create(loaded(DORV_VST3_PATH), context.object, handler.object, &error);
        ASSERT_TRUE(dorv) << error;
        v3_plugin_view** view = dorv->ctrl().create_view(dorv->controller(), "editor");
        if (!view) GTEST_SKIP() << "this build of Dorv has no editor";
        const auto& v = kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view;

        v3_view_rect rect{};
        ASSERT_EQ(v.get_size(view, &rect), V3_OK);
        EXPECT_GT(rect.right - rect.left, 0);
        EXPECT_GT(rect.bottom - rect.top, 0);

        Owned<RunLoop> loop(new RunLoop);
        Owned<PlugFrame> frame(new PlugFrame(loop.object));
        ASSERT_EQ(v.set_frame(view, frame->asInterface()), V3_OK);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(uintptr_t(parent)),
                                 V3_VIEW_PLATFORM_TYPE_X11),
                      V3_OK);
            uitest::pinGlDriver();
            ASSERT_EQ(host.children().size(), 1u);  // the editor's window inside ours
            EXPECT_TRUE(host.childMapped(host.children()[0]));
            ASSERT_EQ(loop->timers().size(), 1u);  // its 16 ms tick
            EXPECT_EQ(loop->timers()[0].periodMs, 16u);
            for (int tick = 0; tick < 10; ++tick) {
                loop->fire();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            ASSERT_EQ(v.removed(view), V3_OK);
            EXPECT_TRUE(host.children().empty());
            EXPECT_TRUE(loop->timers().empty());
        }
        // Released while attached: the editor goes with the view.
        ASSERT_EQ(
            v.attached(view, reinterpret_cast<void*>(uintptr_t(parent)), V3_VIEW_PLATFORM_TYPE_X11),
            V3_OK);
        kit::vst3::release(view);
        EXPECT_TRUE(host.children().empty());
        EXPECT_EQ(frame->refs(), 1u);
    }
}

// A pointer event for the editor's window, as the X server would send it.
// Presses are seconds apart, so none pairs with the last into a double click.
void sendPointer(Display* x, ::Window target, int type, int px, int py) {
    static Time time = 100000;
    time += type == ButtonPress ? 5000 : 10;
    XEvent e{};
    e.type = type;
    if (type == MotionNotify) {
        e.xmotion = {};
        e.xmotion.type = MotionNotify;
        e.xmotion.display = x;
        e.xmotion.window = target;
        e.xmotion.root = DefaultRootWindow(x);
        e.xmotion.x = px;
        e.xmotion.y = py;
        e.xmotion.state = Button1Mask;
        e.xmotion.time = time;
        e.xmotion.same_screen = True;
    } else {
        e.xbutton.type = type;
        e.xbutton.display = x;
        e.xbutton.window = target;
        e.xbutton.root = DefaultRootWindow(x);
        e.xbutton.x = px;
        e.xbutton.y = py;
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.time = time;
        e.xbutton.same_screen = True;
    }
    XSendEvent(x, target, False, NoEventMask, &e);
    XFlush(x);
}

// The editor's window as the X server sees it: "WIDTHxHEIGHT".
std::string geometry(Display* x, ::Window window) {
    XWindowAttributes a{};
    XSync(x, False);
    if (!XGetWindowAttributes(x, window, &a)) return "none";
    return std::to_string(a.width) + "x" + std::to_string(a.height);
}

// Sizes through the frame: a state's size beyond the screen comes clamped to
// getSize and checkSizeConstraint, a larger onSize is refused, the host's own
// size is followed, and the zoom button and the grip reach the host through
// resizeView with sizes the screen holds.
TEST(Vst3DorvEditor, SizesReachTheFrameAndFitTheScreen) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    uitest::HostWindow host(1400, 900);
    ASSERT_TRUE(host.display);
    Display* x = host.display;
    const int32_t screenW = WidthOfScreen(DefaultScreenOfDisplay(x)),
                  screenH = HeightOfScreen(DefaultScreenOfDisplay(x));
    std::string error;
    Owned<HostContext> context(new HostContext);
    Owned<ComponentHandler> handler(new ComponentHandler);
    auto dorv = Plugin::create(loaded(DORV_VST3_PATH), context.object, handler.object, &error);
    ASSERT_TRUE(dorv) << error;
    const std::vector<uint8_t> saved = dorv->saveState();
    std::string text(saved.begin(), saved.end());
    const std::string huge = "\nui.width=32767\nui.height=32767\n";
    for (const char* key : {"\nui.width=", "\nui.height="}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        text.erase(at, text.find('\n', at + 1) - at);
    }
    text += huge.substr(1);
    ASSERT_EQ(dorv->loadState({text.begin(), text.end()}), V3_OK);

    v3_plugin_view** view = dorv->ctrl().create_view(dorv->controller(), "editor");
    if (!view) GTEST_SKIP() << "this build of Dorv has no editor";
    const auto& v = kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view;
    v3_view_rect rect{};
    ASSERT_EQ(v.get_size(view, &rect), V3_OK);
    EXPECT_EQ(rect.right - rect.left, screenW);
    EXPECT_EQ(rect.bottom - rect.top, screenH);
    rect = {0, 0, 40000, 40000};
    ASSERT_EQ(v.check_size_constraint(view, &rect), V3_OK);
    EXPECT_EQ(rect.right, screenW);
    EXPECT_EQ(rect.bottom, screenH);
    rect = {0, 0, screenW + 1, screenH};
    EXPECT_EQ(v.on_size(view, &rect), V3_FALSE);
    rect = {0, 0, 1000, 600};  // back to the default, as a host would
    ASSERT_EQ(v.on_size(view, &rect), V3_OK);

    Owned<RunLoop> loop(new RunLoop);
    Owned<PlugFrame> frame(new PlugFrame(loop.object));
    ASSERT_EQ(v.set_frame(view, frame->asInterface()), V3_OK);
    ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(uintptr_t(host.window)),
                         V3_VIEW_PLATFORM_TYPE_X11),
              V3_OK);
    uitest::pinGlDriver();
    ASSERT_EQ(host.children().size(), 1u);
    const ::Window editor = host.children()[0];
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            loop->fire();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    ticks(3);
    EXPECT_EQ(geometry(x, editor), "1000x600");
    rect = {0, 0, 1300, 800};  // the host's own size is followed
    ASSERT_EQ(v.on_size(view, &rect), V3_OK);
    ticks(2);
    EXPECT_EQ(geometry(x, editor), "1300x800");

    // The zoom button (right end of the header) steps 100 % to 150 %.
    sendPointer(x, editor, ButtonPress, 1300 - 44, 24);
    sendPointer(x, editor, ButtonRelease, 1300 - 44, 24);
    ticks(3);
    ASSERT_FALSE(frame->resizes().empty());
    EXPECT_EQ(frame->resizes().back().width, 1950);
    EXPECT_EQ(frame->resizes().back().height, 1200);
    EXPECT_EQ(geometry(x, editor), "1950x1200");
    // The grip (bottom-right corner) dragged outwards, far past the screen.
    sendPointer(x, editor, ButtonPress, 1950 - 6, 1200 - 6);
    sendPointer(x, editor, MotionNotify, 1950 + 94, 1200 + 44);
    ticks(2);
    EXPECT_EQ(frame->resizes().back().width, 2050);
    EXPECT_EQ(frame->resizes().back().height, 1250);
    EXPECT_EQ(geometry(x, editor), "2050x1250");
    sendPointer(x, editor, MotionNotify, 3 * screenW, 3 * screenH);
    sendPointer(x, editor, ButtonRelease, 3 * screenW, 3 * screenH);
    ticks(2);
    for (const auto& r : frame->resizes()) {
        EXPECT_LE(r.width, screenW);
        EXPECT_LE(r.height, screenH);
    }
    EXPECT_EQ(geometry(x, editor), std::to_string(screenW) + "x" + std::to_string(screenH));
    ASSERT_EQ(v.removed(view), V3_OK);
    kit::vst3::release(view);
}

// A drag on a kit editor's widget reaches the host as one begin_edit, its
// perform_edits and one end_edit, on the main thread; before activation
// through flush, while processing through the audio thread.
TEST(Vst3KitEditor, AGestureInTheViewReachesTheHostAsOneEdit) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    uitest::HostWindow host(800, 600);
    ASSERT_TRUE(host.display);
    Display* x = host.display;
    const ::Window parent = host.window;
    {
        std::string error;
        Owned<HostContext> context(new HostContext);
        Owned<ComponentHandler> handler(new ComponentHandler);
        auto plugin =
            Plugin::create(loaded(KIT_PROBE_VST3_PATH), context.object, handler.object, &error);
        ASSERT_TRUE(plugin) << error;
        v3_plugin_view** view = plugin->ctrl().create_view(plugin->controller(), "editor");
        ASSERT_TRUE(view);
        const auto& v = kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view;
        Owned<RunLoop> loop(new RunLoop);
        Owned<PlugFrame> frame(new PlugFrame(loop.object));
        ASSERT_EQ(v.set_frame(view, frame->asInterface()), V3_OK);
        ASSERT_EQ(
            v.attached(view, reinterpret_cast<void*>(uintptr_t(parent)), V3_VIEW_PLATFORM_TYPE_X11),
            V3_OK);
        uitest::pinGlDriver();
        ASSERT_EQ(host.children().size(), 1u);
        const ::Window editor = host.children()[0];

        const auto ticks = [&](int count) {
            for (int i = 0; i < count; ++i) {
                loop->fire();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        const auto dragAcross = [&](bool processing) {
            ticks(3);
            sendPointer(x, editor, ButtonPress, 40, 150);
            sendPointer(x, editor, MotionNotify, 200, 150);
            sendPointer(x, editor, MotionNotify, 360, 150);
            sendPointer(x, editor, ButtonRelease, 360, 150);
            for (int i = 0; i < 40; ++i) {
                ticks(1);
                if (processing) {
                    std::thread audio([&] {
                        std::vector<float> in(64, 0.0f), outL, outR;
                        plugin->processStereo(in, in, outL, outR);
                    });
                    audio.join();
                }
            }
            ticks(2);
        };

        for (bool processing : {false, true}) {
            SCOPED_TRACE(processing ? "processing" : "inactive");
            handler->clear();
            if (processing) {
                ASSERT_TRUE(plugin->start(48000.0, 64));
            }
            dragAcross(processing);
            const auto calls = handler->calls();
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls.front().kind, vst3host::HandlerCall::Begin);
            EXPECT_EQ(calls.back().kind, vst3host::HandlerCall::End);
            for (size_t i = 1; i + 1 < calls.size(); ++i) {
                EXPECT_EQ(calls[i].kind, vst3host::HandlerCall::Perform) << i;
                EXPECT_EQ(calls[i].id, 0u);
            }
            EXPECT_NEAR(calls[calls.size() - 2].value, 0.9, 1e-6);
            for (const auto& c : calls) EXPECT_EQ(c.thread, std::this_thread::get_id());
            EXPECT_NEAR(plugin->value(0), 0.9, 1e-6);
        }
        ASSERT_EQ(v.removed(view), V3_OK);
        kit::vst3::release(view);
    }
}

}  // namespace
