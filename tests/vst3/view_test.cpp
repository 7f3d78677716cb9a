// The editor as an IPlugView, watched through the probe's CLAP gui calls.
#include "vst3/probe_fixture.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include <gmock/gmock.h>

namespace {

using namespace vst3test;
using testing::ElementsAre;
using vst3host::PlugFrame;

// The probe's gui calls from the first "gui ..." on.
std::vector<std::string> guiCalls(const Probe& probe) {
    std::vector<std::string> out;
    // rfind with position 0 tests only the start of the string. Life cycle calls such as
    // "activate" are left out even between gui calls.
    for (const std::string& c : probe.calls())
        if (c.rfind("gui ", 0) == 0) out.push_back(c);
    return out;
}

// Owns one reference to the view and releases it at the end of the scope. The arrow gives the
// function table and not the object, so each call still passes view.view as its first argument.
struct ViewRef {
    v3_plugin_view** view;
    explicit ViewRef(v3_plugin_view** v) : view(v) {}
    ~ViewRef() { kit::vst3::release(view); }
    const v3_plugin_view& operator*() const {
        return kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view;
    }
    const v3_plugin_view* operator->() const { return &**this; }
};

TEST(Vst3View, NoViewWithoutAGui) {
    // Variant 0 offers no gui, 1 offers one whose creation fails, and 2 has a working gui but is
    // asked for a view of another name. Only variant 1 gets as far as "gui create x11", and no
    // "gui destroy" follows the failure.
    for (int variant = 0; variant < 3; ++variant) {
        Probe probe;
        ASSERT_TRUE(probe);
        {
            std::lock_guard lock(probe.log->mutex);
            probe.log->offersGui = variant != 0;
            probe.log->guiCreates = variant != 1;
        }
        // The switches have to be set before the instance starts, so the one the fixture made is
        // replaced.
        probe.recreate();
        const char* name = variant == 2 ? "other" : "editor";
        EXPECT_EQ(probe->ctrl().create_view(probe->controller(), name), nullptr) << variant;
        EXPECT_THAT(guiCalls(probe), variant == 1 ? std::vector<std::string>{"gui create x11"}
                                                  : std::vector<std::string>{});
    }
}

TEST(Vst3View, AttachEmbedsShowsAndRemoveDestroys) {
    Probe probe;
    ASSERT_TRUE(probe);
    // A second run loop beside the fixture's own, so that it shows which of the two holds a timer.
    Owned<RunLoop> frameLoop(new RunLoop);
    Owned<PlugFrame> frame(new PlugFrame(frameLoop.object));
    {
        ViewRef view(probe->ctrl().create_view(probe->controller(), "editor"));
        ASSERT_TRUE(view.view);
        // One view at a time.
        EXPECT_EQ(probe->ctrl().create_view(probe->controller(), "editor"), nullptr);
        EXPECT_EQ(view->is_platform_type_supported(view.view, "X11EmbedWindowID"), V3_TRUE);
        EXPECT_EQ(view->is_platform_type_supported(view.view, "HWND"), V3_FALSE);

        // The size is known before the view is attached.
        v3_view_rect rect{};
        ASSERT_EQ(view->get_size(view.view, &rect), V3_OK);
        EXPECT_EQ(rect.right - rect.left, 400);
        EXPECT_EQ(rect.bottom - rect.top, 300);

        // The editor's timer moves to the frame's run loop.
        auto* timers = probe.hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
        clap_id timer = CLAP_INVALID_ID;
        // No frame is set yet, so the timer lands on the loop of the host context.
        ASSERT_TRUE(timers->register_timer(probe.clapHost(), 16, &timer));
        EXPECT_EQ(probe.loop->timers().size(), 1u);
        ASSERT_EQ(view->set_frame(view.view, frame->asInterface()), V3_OK);
        EXPECT_TRUE(probe.loop->timers().empty());
        ASSERT_EQ(frameLoop->timers().size(), 1u);
        EXPECT_EQ(frameLoop->timers()[0].periodMs, 16u);

        // The refused type leaves nothing in the call list checked below.
        EXPECT_NE(view->attached(view.view, reinterpret_cast<void*>(0x1234), "HWND"), V3_OK);
        ASSERT_EQ(view->attached(view.view, reinterpret_cast<void*>(0x1234), "X11EmbedWindowID"),
                  V3_OK);
        frameLoop->fire();
        {
            // The lock sits in a scope of its own because later calls make the probe write to its
            // log, which would deadlock if the test still held it.
            std::lock_guard lock(probe.log->mutex);
            EXPECT_THAT(probe.log->timerTicks, ElementsAre(timer));
        }

        // The host's sizes go through the plug-in's own size rules.
        EXPECT_EQ(view->can_resize(view.view), V3_TRUE);
        // The wish is 455 by 333 and snaps to 450 by 330. The corner at 10, 20 stays put, so right
        // becomes 460 and bottom 350.
        v3_view_rect wish{10, 20, 10 + 455, 20 + 333};
        ASSERT_EQ(view->check_size_constraint(view.view, &wish), V3_OK);
        EXPECT_EQ(wish.right, 10 + 450);
        EXPECT_EQ(wish.bottom, 20 + 330);
        ASSERT_EQ(view->on_size(view.view, &wish), V3_OK);

        // The plug-in's resize request goes to the frame, which resizes the view.
        auto* gui = probe.hostExtension<clap_host_gui>(CLAP_EXT_GUI);
        ASSERT_TRUE(gui);
        EXPECT_TRUE(gui->request_resize(probe.clapHost(), 640, 480));
        ASSERT_EQ(frame->resizes().size(), 1u);
        EXPECT_EQ(frame->resizes()[0].width, 640);
        EXPECT_EQ(frame->resizes()[0].height, 480);
        // With the frame refusing, 700x500 must not reach the plug-in, and the list below has no
        // set_size for it.
        frame->accept = false;
        EXPECT_FALSE(gui->request_resize(probe.clapHost(), 700, 500));
        EXPECT_FALSE(gui->request_show(probe.clapHost()));

        ASSERT_EQ(view->removed(view.view), V3_OK);
        // "gui create" appears once although a second view was asked for, and hide comes before
        // destroy.
        EXPECT_THAT(
            guiCalls(probe),
            ElementsAre("gui create x11", "gui set_parent x11 4660", "gui show",
                        "gui set_size 450x330", "gui set_size 640x480", "gui hide", "gui destroy"));
        // Attached again, the gui is made again.
        ASSERT_EQ(view->attached(view.view, reinterpret_cast<void*>(0x99), "X11EmbedWindowID"),
                  V3_OK);
        // The timer is still registered after the view was removed and attached again, under the
        // same id.
        EXPECT_TRUE(timers->unregister_timer(probe.clapHost(), timer));
        EXPECT_TRUE(frameLoop->timers().empty());
    }
    // Released while attached: the gui goes with the view, and the frame is let go.
    EXPECT_THAT(guiCalls(probe).back(), "gui destroy");
    // The one left is the test's own.
    EXPECT_EQ(frame->refs(), 1u);
    // A new view may be made now.
    ViewRef again(probe->ctrl().create_view(probe->controller(), "editor"));
    EXPECT_TRUE(again.view);
}

// IPlugViewContentScaleSupport reaches the gui's set_scale once the gui is
// made, and the host learns whether the plug-in took the scale.
TEST(Vst3View, TheHostsContentScaleGoesToTheGuisSetScale) {
    for (bool accepts : {false, true}) {
        Probe probe;
        ASSERT_TRUE(probe);
        {
            std::lock_guard lock(probe.log->mutex);
            probe.log->acceptsScale = accepts;
        }
        ViewRef view(probe->ctrl().create_view(probe->controller(), "editor"));
        ASSERT_TRUE(view.view);
        void* scale = nullptr;
        ASSERT_EQ(kit::vst3::unknownOf(view.view)->query_interface(
                      view.view, v3_plugin_view_content_scale_iid, &scale),
                  V3_OK);
        auto* table =
            kit::vst3::tableOf<v3_plugin_view_content_scale_cpp>(static_cast<void**>(scale));
        EXPECT_EQ(table->scale.set_content_scale_factor(scale, 2.0f), accepts ? V3_OK : V3_FALSE);
        // The same object behind both interfaces.
        void* back = nullptr;
        ASSERT_EQ(table->query_interface(scale, v3_plugin_view_iid, &back), V3_OK);
        EXPECT_EQ(back, static_cast<void*>(view.view));
        kit::vst3::release(back);
        kit::vst3::release(scale);
        EXPECT_THAT(guiCalls(probe), ElementsAre("gui create x11", "gui set_scale 2.000000"));
    }
}

TEST(Vst3View, APluginGoingAwayClosesItsView) {
    Probe probe;
    ASSERT_TRUE(probe);
    ViewRef view(probe->ctrl().create_view(probe->controller(), "editor"));
    ASSERT_TRUE(view.view);
    ASSERT_EQ(view->attached(view.view, reinterpret_cast<void*>(0x42), "X11EmbedWindowID"), V3_OK);
    // The host terminates the plug-in but still holds the view.
    probe.plugin.reset();
    // The log can still be read because the fixture keeps the module open.
    auto calls = probe.calls();
    ASSERT_GE(calls.size(), 2u);
    // The gui has to go first, while the instance it belongs to still exists.
    EXPECT_EQ(calls[calls.size() - 2], "gui destroy");
    EXPECT_EQ(calls.back(), "destroy");
    v3_view_rect rect{};
    // The view object lives on through the test's reference but has no plug-in behind it.
    // Attaching and size checks fail, while removed() still succeeds so the host can finish its
    // usual closing steps.
    EXPECT_NE(view->attached(view.view, reinterpret_cast<void*>(0x42), "X11EmbedWindowID"), V3_OK);
    EXPECT_EQ(view->removed(view.view), V3_OK);
    EXPECT_EQ(view->can_resize(view.view), V3_FALSE);
    EXPECT_NE(view->check_size_constraint(view.view, &rect), V3_OK);
}

}  // namespace
