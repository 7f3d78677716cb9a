// Dorv's editor as a VST3 view in an X11 window (under Xvfb in the test
// runs): attach, timer ticks from the frame's run loop, detach.
#include "host/vst3_host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using vst3host::ComponentHandler;
using vst3host::HostContext;
using vst3host::Module;
using vst3host::Owned;
using vst3host::PlugFrame;
using vst3host::Plugin;
using vst3host::RunLoop;

unsigned childCount(Display* x, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XSync(x, False);
    if (!XQueryTree(x, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    return n;
}

TEST(Vst3DorvEditor, AttachesToAnX11WindowTicksAndDetaches) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    Display* x = XOpenDisplay(nullptr);
    if (!x) GTEST_SKIP() << "cannot open " << display;
    const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1400, 900, 0, 0, 0);
    XMapWindow(x, parent);
    XSync(x, False);
    {
        std::string error;
        auto module = Module::open(DORV_VST3_PATH, &error);
        ASSERT_TRUE(module) << error;
        Owned<HostContext> context(new HostContext);
        Owned<ComponentHandler> handler(new ComponentHandler);
        auto dorv = Plugin::create(*module, context.object, handler.object, &error);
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
            EXPECT_GE(childCount(x, parent), 1u);  // the editor's window inside ours
            ASSERT_EQ(loop->timers().size(), 1u);  // its 16 ms tick
            EXPECT_EQ(loop->timers()[0].periodMs, 16u);
            for (int tick = 0; tick < 10; ++tick) {
                loop->fire();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            ASSERT_EQ(v.removed(view), V3_OK);
            EXPECT_EQ(childCount(x, parent), 0u);
            EXPECT_TRUE(loop->timers().empty());
        }
        // Released while attached: the editor goes with the view.
        ASSERT_EQ(
            v.attached(view, reinterpret_cast<void*>(uintptr_t(parent)), V3_VIEW_PLATFORM_TYPE_X11),
            V3_OK);
        kit::vst3::release(view);
        EXPECT_EQ(childCount(x, parent), 0u);
        EXPECT_EQ(frame->refs(), 1u);
    }
    XDestroyWindow(x, parent);
    XCloseDisplay(x);
}

}  // namespace
