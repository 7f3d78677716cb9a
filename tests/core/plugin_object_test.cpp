// The CLAP plug-in object: extensions, ports, activation, state streams and
// the editor calls that need no editor.
#include "support/dorv.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dorvtest::Dorv;

// Exercises the plug-in object as a host would: by extension queries, port descriptions,
// activation, state streams and raw editor calls. Calls go through the Dorv wrapper, or through
// the plain C tables where the exact arguments matter. What the plug-in asks of its host is read
// back from the call records of dorv.host, so several tests pass because a counter stays at zero.
// Processing follows the CLAP order of activate, start processing, then process.
TEST(PluginObject, OffersExactlyItsExtensions) {
    Dorv dorv;
    const char* offered[] = {"clap.latency",
                             "clap.render",
                             "clap.params",
                             "clap.state",
                             "clap.audio-ports",
                             "clap.gui",
                             "clap.timer-support",
                             "clap.preset-load/2",
                             "clap.preset-load.draft/2",
                             "clap.preset-load",
                             "kit.param-position/1",
                             "clap.tail",
                             "clap.remote-controls/2",
                             "clap.remote-controls.draft/2",
                             "clap.param-indication/4",
                             "clap.param-indication.draft/4",
                             "kit.param-at/1"};
    // The near misses show that an id has to match in full: a trailing blank, capital letters or
    // an empty string find nothing.
    const char* absent[] = {"clap.note-ports", "clap.log",    "clap.voice-info",
                            "clap.params ",    "CLAP.PARAMS", ""};
    const clap_plugin* p = dorv->plugin();
    for (const char* id : offered) EXPECT_NE(p->get_extension(p, id), nullptr) << id;
    for (const char* id : absent) EXPECT_EQ(p->get_extension(p, id), nullptr) << id;
}

TEST(PluginObject, StereoMainPorts) {
    Dorv dorv;
    for (bool isInput : {true, false}) {
        ASSERT_EQ(dorv->audioPortCount(isInput), 1u);
        auto port = dorv->audioPortInfo(0, isInput);
        ASSERT_TRUE(port);
        EXPECT_EQ(port->id, 0u);
        EXPECT_STREQ(port->name, isInput ? "Input" : "Output");
        // 64-bit audio taken, float preferred.
        EXPECT_EQ(port->flags, uint32_t(CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS));
        EXPECT_EQ(port->channel_count, 2u);
        EXPECT_STREQ(port->port_type, CLAP_PORT_STEREO);
        // The pair value is the id of a port in the other direction. Both main ports have id 0, so
        // input and output name each other and a host may use one buffer for both.
        EXPECT_EQ(port->in_place_pair, 0u);
        EXPECT_FALSE(dorv->audioPortInfo(1, isInput));
    }
}

TEST(PluginObject, ActivateKeepsTheUnchangedLatencyToItselfAndRenderAcceptsEveryMode) {
    Dorv dorv;
    // The sample rate changes between the two activations but the latency stays 0, so the host has
    // nothing to be told.
    ASSERT_TRUE(dorv->activate(44100, 1, 4096));
    dorv->deactivate();
    ASSERT_TRUE(dorv->activate(48000, 1, 4096));
    EXPECT_EQ(dorv.host.calls().latencyChanged, 0u);
    EXPECT_EQ(dorv->latency(), 0u);
    EXPECT_EQ(dorv->hasHardRealtimeRequirement(), false);
    EXPECT_TRUE(dorv->setRenderMode(KIT_CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(dorv->setRenderMode(KIT_CLAP_RENDER_REALTIME));
    // 7 is neither of the two modes set above, yet it must be accepted too.
    EXPECT_TRUE(dorv->setRenderMode(7));
    EXPECT_EQ(dorv.host.calls().requestRestart, 0u);
}

// A host that restarts the plug-in from inside clap.latency changed, there
// and then, as Qtractor 0.9.31 does: told at every activation, it would
// restart for ever (here cut off after 50 rounds).
TEST(PluginObject, HostThatRestartsOnLatencyChangedActivatesItOnce) {
    Dorv dorv;
    int restarts = 0;
    // The callback would re-enter deactivate and activate while the outer activate is still
    // running.
    dorv.host.answers().onLatencyChanged = [&] {
        // The limit returns before restarting, so an endless chain ends as a failed expectation
        // and not as a stack overflow.
        if (++restarts > 50) return;
        dorv->deactivate();
        dorv->activate(48000, 1, 512);
    };
    ASSERT_TRUE(dorv->activate(48000, 1, 512));
    EXPECT_EQ(restarts, 0);
    ASSERT_TRUE(dorv->startProcessing());
    std::vector<float> l(256, 0.25f), r(256, -0.25f);
    float* channels[] = {l.data(), r.data()};
    // One bus serves as input and output, so the block is processed in place.
    kithost::AudioBus bus[] = {{channels}};
    kithost::ProcessCall call;
    call.frames = 256;
    call.inputs = bus;
    call.outputs = bus;
    EXPECT_EQ(dorv->process(call), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(dorv.host.calls().requestRestart, 0u);
}

TEST(PluginObject, StateSavesInSmallPiecesAndRefusesAnEmptyStream) {
    Dorv dorv;
    kithost::MemoryOutStream whole;
    ASSERT_TRUE(dorv->saveState(whole));
    // This stream takes at most 10 bytes a call, so saving has to continue after a partial write
    // and still produce the same bytes.
    kithost::MemoryOutStream pieces(10);
    ASSERT_TRUE(dorv->saveState(pieces));
    EXPECT_EQ(pieces.bytes(), whole.bytes());
    // Rounds up to whole pieces: 25 bytes would need (25 + 9) / 10 = 3 calls, the last one only
    // partly filled.
    EXPECT_EQ(pieces.calls(), (whole.bytes().size() + 9) / 10);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(pieces.text().rfind("kit-state 1\n", 0), 0u);

    kithost::MemoryInStream empty(std::string_view{});
    EXPECT_FALSE(dorv->loadState(empty));

    kithost::MemoryOutStream failing(10);
    failing.failAfter(25);
    EXPECT_FALSE(dorv->saveState(failing));
    // A stream that stops taking data must end the save with a failure; trying again without limit
    // would hang here.
    kithost::MemoryOutStream stalling(10);
    stalling.stallAfter(25);
    EXPECT_FALSE(dorv->saveState(stalling));

    // The text is a complete saved state, so the refusal must come from the read error and not
    // from the content.
    kithost::MemoryInStream broken(whole.text(), 7);
    broken.failAfter(20);
    EXPECT_FALSE(dorv->loadState(broken));
}

// The platform's own window system only: "win32" on Windows, "x11" elsewhere.
TEST(PluginObject, GuiAnswersForThePlatformsWindowsOnly) {
#ifdef _WIN32
    const char* own = CLAP_WINDOW_API_WIN32;
    const char* other = CLAP_WINDOW_API_X11;
#else
    const char* own = CLAP_WINDOW_API_X11;
    const char* other = CLAP_WINDOW_API_WIN32;
#endif
    Dorv dorv;
    const clap_plugin_gui* gui = dorv->guiExt();
    ASSERT_NE(gui, nullptr);
    const clap_plugin* p = dorv->plugin();
    EXPECT_TRUE(gui->is_api_supported(p, own, false));
    // Asking for a floating window is refused even for the platform's own window system; only
    // embedding is offered.
    EXPECT_FALSE(gui->is_api_supported(p, own, true));
    EXPECT_FALSE(gui->is_api_supported(p, other, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_COCOA, false));
    // Both results start out different from what is expected, so the checks below also prove that
    // they were written.
    const char* api = nullptr;
    bool floating = true;
    EXPECT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, own);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->set_scale(p, 2.0));
    EXPECT_TRUE(gui->can_resize(p));
    // The hints start zeroed, so the two resize flags can be true only if the call sets them.
    clap_gui_resize_hints hints{};
    EXPECT_TRUE(gui->get_resize_hints(p, &hints));
    EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);
    EXPECT_FALSE(hints.preserve_aspect_ratio);

    // Without an editor: sizes and parenting fail, show and hide succeed,
    // destroy changes nothing and registers no timer.
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(gui->get_size(p, &w, &h));
    EXPECT_FALSE(gui->adjust_size(p, &w, &h));
    EXPECT_FALSE(gui->set_size(p, 1000, 600));
    // The window number 1 is a dummy. No editor has been created, so both calls below must fail
    // whatever the window is.
    clap_window window{CLAP_WINDOW_API_X11, {}};
    window.x11 = 1;
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_FALSE(gui->set_transient(p, &window));
    EXPECT_TRUE(gui->show(p));
    EXPECT_TRUE(gui->hide(p));
    gui->destroy(p);
    EXPECT_TRUE(dorv.host.calls().unregisteredTimers.empty());
    EXPECT_TRUE(dorv.host.calls().timers.empty());
}

TEST(PluginObject, InstancesAreIndependent) {
    Dorv a, b;
    kithost::InputEventList in;
    kithost::OutputEventList out;
    // Parameter 0 is Amount, whose default is 50; b must still read 50 after a has taken 80.
    in.paramValue(0, 0, 80);
    ASSERT_TRUE(a->flush(in, out));
    EXPECT_EQ(a->paramValue(0), 80);
    EXPECT_EQ(b->paramValue(0), 50);

    ASSERT_TRUE(a->activate(48000, 1, 256));
    ASSERT_TRUE(b->activate(48000, 1, 256));
    ASSERT_TRUE(a->startProcessing());
    ASSERT_TRUE(b->startProcessing());
    std::vector<float> l(256, 0.5f), r(256, -0.5f), ol(256), orr(256);
    float* inputs[] = {l.data(), r.data()};
    float* outputs[] = {ol.data(), orr.data()};
    // Only a processes audio, after both are active, to show that running one does not touch the
    // other's value.
    EXPECT_EQ(a->process(inputs, outputs, 256), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(b->paramValue(0), 50);
}

TEST(PluginObject, ManyInstancesComeAndGo) {
    // Run under LeakSanitizer in the sanitizer build: nothing may stay behind.
    for (int i = 0; i < 1000; ++i) {
        Dorv dorv;
        ASSERT_TRUE(dorv.instance);
        // Ten of the thousand instances (0, 100, up to 900) are also activated. The test does not
        // deactivate them, so cleaning up is left to the destruction of dorv.
        if (i % 100 == 0) {
            ASSERT_TRUE(dorv->activate(48000, 1, 512));
        }
    }
}

}  // namespace
