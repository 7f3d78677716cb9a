// The adapter between VST3 and CLAP, watched from the CLAP side through the
// probe: what a VST3 host's calls become, and how the plug-in's own edits and
// requests reach the host.
#include "vst3/probe_fixture.h"

#include "clap_extras.h"

#include <clap/ext/gui.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/fixedpoint.h>

#include <gmock/gmock.h>

namespace {

using namespace vst3test;
using testing::ElementsAre;
using vst3probe::kFine;
using vst3probe::kGain;
using vst3probe::kMode;

// The calls from the last `first` on.
std::vector<std::string> after(const std::vector<std::string>& calls, const std::string& first) {
    // Searching backwards finds the last occurrence, so calls from an earlier activation do not
    // count. A name that was never called gives an empty list, which fails any ElementsAre that
    // expects entries.
    auto it = std::find(calls.rbegin(), calls.rend(), first);
    if (it == calls.rend()) return {};
    // base() of a reverse iterator points one past the element found, so std::prev steps back to
    // include it.
    return std::vector<std::string>(std::prev(it.base()), calls.end());
}

// "Begin 3", "Perform 3 0.25", "End 3", "Restart 8", "Dirty 1".
std::vector<std::string> describe(const std::vector<HandlerCall>& calls) {
    std::vector<std::string> out;
    for (const HandlerCall& c : calls) {
        switch (c.kind) {
            case HandlerCall::Begin:
                out.push_back("Begin " + std::to_string(c.id));
                break;
            case HandlerCall::Perform: {
                char value[32];
                // %g keeps six significant digits and drops trailing zeros: two thirds reads as
                // 0.666667 and a quarter as 0.25.
                std::snprintf(value, sizeof value, "%g", c.value);
                out.push_back("Perform " + std::to_string(c.id) + " " + value);
                break;
            }
            case HandlerCall::End:
                out.push_back("End " + std::to_string(c.id));
                break;
            case HandlerCall::Restart:
                out.push_back("Restart " + std::to_string(c.flags));
                break;
            case HandlerCall::Dirty:
                out.push_back("Dirty " + std::to_string(c.flags));
                break;
        }
    }
    return out;
}

TEST(Vst3Adapter, OffersThePluginItsHostExtensions) {
    Probe probe;
    ASSERT_TRUE(probe);
    // The log is also written while blocks run on another thread, so its fields are read under its
    // mutex.
    std::lock_guard lock(probe.log->mutex);
    // ElementsAre fixes the order as well as the set, so an extension added to or dropped from the
    // adapter has to be changed here too.
    EXPECT_THAT(probe.log->hostExtensions,
                ElementsAre("clap.log", "clap.params", "clap.gui", "clap.timer-support",
                            "clap.latency", "clap.state", "clap.context-menu/1"));
    // The host's own name reaches the plug-in.
    EXPECT_EQ(probe.log->calls.back(), "init kit test host");
}

TEST(Vst3Adapter, ContextMenuRequestsAreRefusedQuietly) {
    Probe probe;
    ASSERT_TRUE(probe);
    // The extension itself must be found, as the list in the test above demands; it is each of its
    // functions that says no.
    auto* menu = probe.hostExtension<kit_clap_host_context_menu>(KIT_CLAP_EXT_CONTEXT_MENU);
    ASSERT_TRUE(menu);
    kit_clap_context_menu_target target{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kGain};
    EXPECT_FALSE(menu->can_popup(probe.clapHost()));
    EXPECT_FALSE(menu->popup(probe.clapHost(), &target, 0, 10, 10));
    EXPECT_FALSE(menu->populate(probe.clapHost(), &target, nullptr));
    EXPECT_FALSE(menu->perform(probe.clapHost(), &target, 1));
}

TEST(Vst3Adapter, LifeCycleFollowsActivationAndProcessing) {
    Probe probe;
    ASSERT_TRUE(probe);
    // Its ports take 32-bit audio only: so does its VST3 face.
    EXPECT_NE(probe->proc().can_process_sample_size(probe->processor(), V3_SAMPLE_64), V3_OK);
    // A refused set-up must leave the plug-in usable: the 32-bit start right after it has to
    // succeed.
    EXPECT_FALSE(probe->start(44100.0, 256, V3_REALTIME, V3_SAMPLE_64));
    ASSERT_TRUE(probe->start(44100.0, 256));
    // The render mode is set before activation. The numbers after "activate" are the sample rate
    // and the smallest and largest block, here 1 to 256 frames.
    EXPECT_THAT(after(probe.calls(), "render 0"), ElementsAre("render 0", "activate 44100 1 256"));
    // CLAP processing starts with the first block, on the audio thread.
    ASSERT_EQ(probe.processOnAudioThread(), V3_OK);
    EXPECT_EQ(probe.calls().back(), "start");
    // Switched off, it stops at the next call without audio.
    ASSERT_EQ(probe->proc().set_processing(probe->processor(), 0), V3_OK);
    // A call with no channels and no frames carries no audio but still gives the adapter a process
    // call in which to stop.
    ASSERT_EQ(probe->process(std::span<float* const>{}, {}, 0), V3_OK);
    EXPECT_EQ(probe.calls().back(), "stop");
    ASSERT_EQ(probe.processOnAudioThread(), V3_OK);
    // A block with audio is enough to start processing again; there is no set_processing(1) in
    // between.
    EXPECT_EQ(probe.calls().back(), "start");
    probe->stop();
    // Stopping while CLAP processing still runs must end the processing first and deactivate
    // second, the order CLAP prescribes.
    EXPECT_THAT(after(probe.calls(), "start"), ElementsAre("start", "stop", "deactivate"));

    // Offline set-up asks for the offline render mode.
    ASSERT_TRUE(probe->start(48000.0, 512, V3_OFFLINE));
    EXPECT_THAT(after(probe.calls(), "render 1"), ElementsAre("render 1", "activate 48000 1 512"));
    // The plug-in is still active here, so this also covers a host that lets go of it without
    // stopping it first.
    probe.plugin.reset();
    EXPECT_EQ(probe.calls().back(), "destroy");
}

TEST(Vst3Adapter, ParameterChangesArriveAtTheirOffsetsInTimeOrder) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start(48000.0, 512));
    // The points are added out of time order and across three known parameters, so the adapter has
    // to merge the queues itself. Gain runs from 0 to 2 and Mode from 0 to 3 in whole steps.
    Owned<ParamChanges> changes(new ParamChanges);
    changes->add(kGain, 100, 0.75);  // 1.5
    changes->add(kGain, 300, 0.25);  // 0.5
    changes->add(kGain, 9000, 1.0);  // past the block: at its last frame
    changes->add(kMode, 0, 0.5);     // 1.5 rounds to 2
    changes->add(kMode, 100, 1.0);   // 3, after Gain's change at the same offset
    // 0.2 of Mode's range is 0.6, which rounds to 1.
    changes->add(kMode, -5, 0.2);    // before the block: at its first frame
    changes->add(4242, 10, 0.5);     // no such parameter
    changes->add(kFine, 200, 0.25);  // -0.5
    ASSERT_EQ(probe.processOnAudioThread(changes.object, 512), V3_OK);

    struct Seen {
        uint32_t time;
        clap_id id;
        double value;
        // Lets the two vectors be compared as a whole, so a wrong order fails as surely as a wrong
        // value.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const auto& e : probe.events()) {
        ASSERT_EQ(e.type, CLAP_EVENT_PARAM_VALUE);
        ASSERT_TRUE(e.inProcess);
        seen.push_back({e.time, e.id, e.value});
    }
    // Points at the same frame keep the order in which they were added: at frame 0 Mode's 2 comes
    // before the 1 moved up from -5, and at frame 100 Gain comes before Mode. Frame 9000 becomes
    // 511, the last of 512. The unknown id is dropped, so eight points give seven events.
    const std::vector<Seen> expected = {
        {0, kMode, 2.0},    {0, kMode, 1.0},   {100, kGain, 1.5}, {100, kMode, 3.0},
        {200, kFine, -0.5}, {300, kGain, 0.5}, {511, kGain, 2.0},
    };
    EXPECT_EQ(seen, expected);
}

TEST(Vst3Adapter, TransportComesFromTheProcessContext) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start(48000.0, 64));
    v3_process_context ctx{};
    // Each valid bit vouches for one group of fields below; the adapter passes on what the bits
    // cover.
    ctx.state = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_CYCLE_ACTIVE |
                V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_TEMPO_VALID |
                V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_TIME_SIG_VALID |
                V3_PROCESS_CTX_CYCLE_VALID;
    ctx.sample_rate = 48000.0;
    // 96000 samples at 48000 Hz are the 2 seconds expected below.
    ctx.project_time_in_samples = 96000;
    ctx.project_time_quarters = 13.5;
    ctx.bar_position_quarters = 12.0;
    ctx.cycle_start_quarters = 4.0;
    ctx.cycle_end_quarters = 20.0;
    ctx.bpm = 135.0;
    ctx.time_sig_numerator = 3;
    ctx.time_sig_denom = 4;
    std::vector<float> in(64, 0.0f), outL, outR;
    ASSERT_EQ(probe->processStereo(in, in, outL, outR, nullptr, &ctx), V3_OK);
    // Only the state is cleared; the other fields keep their values, so the second transport shows
    // that the adapter goes by the bits and not by what the fields hold.
    ctx.state = 0;  // stopped, nothing else known
    ASSERT_EQ(probe->processStereo(in, in, outL, outR, nullptr, &ctx), V3_OK);
    ASSERT_EQ(probe->processStereo(in, in, outL, outR, nullptr, nullptr), V3_OK);

    std::lock_guard lock(probe.log->mutex);
    ASSERT_EQ(probe.log->transports.size(), 2u);  // none without a context
    const clap_event_transport& t = probe.log->transports[0];
    EXPECT_EQ(t.flags,
              uint32_t(CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE |
                       CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                       CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE));
    EXPECT_EQ(t.tempo, 135.0);
    // CLAP counts beats and seconds in fixed point, so the expected values are scaled by the
    // factor. VST3 quarters go over as beats unchanged.
    EXPECT_EQ(t.song_pos_beats, clap_beattime(13.5 * CLAP_BEATTIME_FACTOR));
    EXPECT_EQ(t.song_pos_seconds, clap_sectime(2 * CLAP_SECTIME_FACTOR));
    EXPECT_EQ(t.bar_start, clap_beattime(12 * CLAP_BEATTIME_FACTOR));
    // A 3/4 bar is 3 quarters long, so the bar that starts at quarter 12 is number 12 / 3 = 4,
    // counted from 0.
    EXPECT_EQ(t.bar_number, 4);
    EXPECT_EQ(t.loop_start_beats, clap_beattime(4 * CLAP_BEATTIME_FACTOR));
    EXPECT_EQ(t.loop_end_beats, clap_beattime(20 * CLAP_BEATTIME_FACTOR));
    EXPECT_EQ(t.tsig_num, 3);
    EXPECT_EQ(t.tsig_denom, 4);
    // The position in samples has no valid bit in VST3, so the seconds timeline remains even when
    // the state is 0.
    EXPECT_EQ(probe.log->transports[1].flags, uint32_t(CLAP_TRANSPORT_HAS_SECONDS_TIMELINE));
}

TEST(Vst3Adapter, EditsFromProcessReachTheHandlerOnTheMainThreadOnly) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start());
    // Plain values go in and normalised ones come out: Gain's 0.5 and 1.0 out of 2 reach the
    // handler as 0.25 and 0.5.
    probe.log->emit({{vst3probe::Emit::Begin, kGain},
                     {vst3probe::Emit::Value, kGain, 0.5},
                     {vst3probe::Emit::Value, kGain, 1.0},
                     {vst3probe::Emit::End, kGain},
                     {vst3probe::Emit::Value, 4242, 1.0}});  // unknown: dropped
    ASSERT_EQ(probe.processOnAudioThread(), V3_OK);
    EXPECT_TRUE(probe.handler->calls().empty());  // nothing on the audio thread
    // Nor from a value query on another thread.
    std::thread([&] { probe.queryValue(); }).join();
    EXPECT_TRUE(probe.handler->calls().empty());

    // The same query that delivered nothing from the other thread delivers here, because it now
    // comes from the main thread.
    probe.queryValue();
    // A copy, so that the size check at the end compares with the state before the second query.
    const auto calls = probe.handler->calls();
    EXPECT_THAT(describe(calls),
                ElementsAre("Begin 3", "Perform 3 0.25", "Perform 3 0.5", "End 3"));
    for (const HandlerCall& c : calls) EXPECT_EQ(c.thread, probe.mainThread);
    // Delivered once.
    probe.queryValue();
    EXPECT_EQ(probe.handler->calls().size(), calls.size());
}

TEST(Vst3Adapter, EditsWhileInactiveLeaveThroughFlushOnTheMainThread) {
    Probe probe;
    ASSERT_TRUE(probe);
    // The plug-in was never started, so no process call can carry these edits out.
    probe.log->emit({{vst3probe::Emit::Begin, kMode},
                     {vst3probe::Emit::Value, kMode, 2.0},
                     {vst3probe::Emit::End, kMode}});
    probe.queryValue();
    EXPECT_TRUE(probe.handler->calls().empty());  // no flush without a request

    auto* params = probe.hostExtension<clap_host_params>(CLAP_EXT_PARAMS);
    ASSERT_TRUE(params);
    params->request_flush(probe.clapHost());
    // The request only notes that a flush is wanted; calling back into the plug-in from here would
    // re-enter it while it is still inside its own call.
    EXPECT_TRUE(probe.handler->calls().empty());  // not from inside the request
    probe.queryValue();
    // Mode's 2 out of 3 is 0.666667 when normalised.
    EXPECT_THAT(describe(probe.handler->calls()),
                ElementsAre("Begin 5", "Perform 5 0.666667", "End 5"));
    std::lock_guard lock(probe.log->mutex);
    // A single entry shows that the first query caused no flush and that the request caused just
    // one.
    EXPECT_THAT(probe.log->flushThreads, ElementsAre(probe.mainThread));
}

// The host writes each value back into the controller while the adapter is still inside the
// perform call. That must neither block nor return as a second edit.
TEST(Vst3Adapter, AHostEchoingEditsIntoTheControllerIsServed) {
    Probe probe;
    ASSERT_TRUE(probe);
    probe.handler->onPerformCtx = probe.plugin.get();
    // The lambda captures nothing and gets the plug-in through ctx, which is set on the line
    // above.
    probe.handler->onPerform = [](void* ctx, uint32_t id, double value) {
        auto* plugin = static_cast<Plugin*>(ctx);
        plugin->ctrl().set_parameter_normalised(plugin->controller(), id, value);
    };
    probe.log->emit({{vst3probe::Emit::Begin, kGain},
                     {vst3probe::Emit::Value, kGain, 0.5},
                     {vst3probe::Emit::End, kGain}});
    probe.hostExtension<clap_host_params>(CLAP_EXT_PARAMS)->request_flush(probe.clapHost());
    probe.queryValue();
    // One Perform only: an echo taken for a new edit would show up here as more calls.
    EXPECT_THAT(describe(probe.handler->calls()),
                ElementsAre("Begin 3", "Perform 3 0.25", "End 3"));
    EXPECT_DOUBLE_EQ(probe->value(kGain), 0.25);
}

TEST(Vst3Adapter, ControllerValuesGoInThroughFlushWhileInactiveAndProcessWhileActive) {
    Probe probe;
    ASSERT_TRUE(probe);
    auto& c = probe->ctrl();
    ASSERT_EQ(c.set_parameter_normalised(probe->controller(), kGain, 0.25), V3_OK);
    EXPECT_DOUBLE_EQ(probe->value(kGain), 0.25);
    auto events = probe.events();
    // While inactive the value arrives at once as an event outside process, with 0.25 turned into
    // 0.5 of Gain's range.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].inProcess);
    EXPECT_EQ(events[0].value, 0.5);
    EXPECT_NE(c.set_parameter_normalised(probe->controller(), 4242, 0.5), V3_OK);

    // Active, the value waits for the next process call, ahead of the host's
    // own points; it reads back as given meanwhile.
    ASSERT_TRUE(probe->start());
    ASSERT_EQ(c.set_parameter_normalised(probe->controller(), kGain, 1.0), V3_OK);
    // Still only the event from the inactive part: the plug-in has not seen the new value yet,
    // though the controller already reads it back.
    EXPECT_EQ(probe.events().size(), 1u);
    EXPECT_EQ(probe->value(kGain), 1.0);
    Owned<ParamChanges> changes(new ParamChanges);
    changes->add(kFine, 0, 0.25);
    ASSERT_EQ(probe.processOnAudioThread(changes.object), V3_OK);
    events = probe.events();
    // One earlier event plus two from this block. Gain must come first, or a host point for the
    // same parameter at frame 0 would be overridden by the older controller value.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[1].inProcess);
    EXPECT_EQ(events[1].id, uint32_t(kGain));
    EXPECT_EQ(events[1].value, 2.0);
    EXPECT_EQ(events[2].id, uint32_t(kFine));
    // Handed over once.
    ASSERT_EQ(probe.processOnAudioThread(), V3_OK);
    EXPECT_EQ(probe.events().size(), 3u);
    EXPECT_EQ(probe->value(kGain), 1.0);

    // Set while active and never processed: deactivation hands it over.
    ASSERT_EQ(c.set_parameter_normalised(probe->controller(), kGain, 0.75), V3_OK);
    // No block runs between the set and the stop, so the value has to leave through a flush, as
    // inProcess being false shows. Without it the plug-in would keep 2.0 while the controller
    // reads 0.75.
    probe->stop();
    events = probe.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[3].inProcess);
    EXPECT_EQ(events[3].value, 1.5);
}

// Each CLAP request has a VST3 counterpart or is answered by the adapter itself. Which thread it
// may come from decides whether the handler hears of it now or later.
TEST(Vst3Adapter, PluginRequestsBecomeHandlerCalls) {
    Probe probe;
    ASSERT_TRUE(probe);
    const clap_host* host = probe.clapHost();
    auto* params = probe.hostExtension<clap_host_params>(CLAP_EXT_PARAMS);
    auto* state = probe.hostExtension<clap_host_state>(CLAP_EXT_STATE);
    ASSERT_TRUE(params && state);

    // Main-thread requests are answered at once.
    params->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    // An info rescan announces values along with titles, so this one request gives a single
    // Restart with both flags.
    params->rescan(host, CLAP_PARAM_RESCAN_INFO);
    state->mark_dirty(host);
    EXPECT_THAT(describe(probe.handler->calls()),
                ElementsAre("Restart " + std::to_string(V3_RESTART_PARAM_VALUES_CHANGED),
                            "Restart " + std::to_string(V3_RESTART_PARAM_TITLES_CHANGED |
                                                        V3_RESTART_PARAM_VALUES_CHANGED),
                            "Dirty 1"));
    probe.handler->clear();

    // Thread-safe ones wait for the main thread.
    std::thread([&] {
        // Of these three only the restart reaches the handler, as a latency change. The callback
        // goes back to the plug-in and is counted below, and request_process leaves no trace in
        // the handler.
        host->request_restart(host);
        host->request_callback(host);
        host->request_process(host);
    }).join();
    EXPECT_TRUE(probe.handler->calls().empty());
    probe.queryValue();
    EXPECT_THAT(describe(probe.handler->calls()),
                ElementsAre("Restart " + std::to_string(V3_RESTART_LATENCY_CHANGED)));
    std::lock_guard lock(probe.log->mutex);
    EXPECT_EQ(probe.log->mainThreadCallbacks, 1);
}

TEST(Vst3Adapter, LatencyAndTailComeFromThePlugin) {
    Probe probe;
    ASSERT_TRUE(probe);
    {
        std::lock_guard lock(probe.log->mutex);
        probe.log->latency = 64;
        probe.log->tail = 1000;
    }
    auto& p = probe->proc();
    // The probe already reports 64, yet the adapter answers 0 until activation.
    EXPECT_EQ(p.get_latency_samples(probe->processor()), 0u);  // known once active
    ASSERT_TRUE(probe->start());
    EXPECT_EQ(p.get_latency_samples(probe->processor()), 64u);
    EXPECT_EQ(p.get_tail_samples(probe->processor()), 1000u);
    probe.queryValue();  // the change is announced after activation
    EXPECT_THAT(describe(probe.handler->calls()),
                ElementsAre("Restart " + std::to_string(V3_RESTART_LATENCY_CHANGED)));
    {
        std::lock_guard lock(probe.log->mutex);
        // CLAP treats a tail of INT32_MAX or more as infinite, while VST3 uses UINT32_MAX for
        // that, so the number has to be translated; the 1000 above passes unchanged.
        probe.log->tail = uint32_t(INT32_MAX);
    }
    EXPECT_EQ(p.get_tail_samples(probe->processor()), UINT32_MAX);  // endless
    // Reactivating with the same latency announces nothing.
    probe->stop();
    // Clears the earlier latency announcement, so the empty list below speaks for the second
    // activation alone.
    probe.handler->clear();
    ASSERT_TRUE(probe->start());
    probe.queryValue();
    EXPECT_TRUE(probe.handler->calls().empty());
}

TEST(Vst3Adapter, StateTravelsThroughClapState) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->ctrl().set_parameter_normalised(probe->controller(), kGain, 0.75), V3_OK);
    const auto saved = probe->saveState();
    // The plug-in's own text goes through untouched and holds plain values: 0.75 of Gain's range
    // is 1.5.
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "gain=1.500000 mode=0.000000");
    // Moves Gain away from the saved value, so the check after loading cannot pass by accident.
    ASSERT_EQ(probe->ctrl().set_parameter_normalised(probe->controller(), kGain, 0.0), V3_OK);
    // Read back three bytes at a time.
    ASSERT_EQ(probe->loadState(saved, 3), V3_OK);
    // The saved text is 27 bytes long, so at three bytes a read the adapter needs nine reads to
    // gather it; stopping at the first short one would lose most of the state.
    EXPECT_DOUBLE_EQ(probe->value(kGain), 0.75);
    // The controller's own state is empty.
    Owned<vst3host::MemoryStream> stream(new vst3host::MemoryStream);
    // An empty state is still a success, so a host that saves both parts gets no error from the
    // controller.
    EXPECT_EQ(probe->ctrl().get_state(probe->controller(), stream->asInterface()), V3_OK);
    EXPECT_TRUE(stream->bytes().empty());
}

TEST(Vst3Adapter, ParameterDescriptionsFollowTheClapFlags) {
    Probe probe;
    ASSERT_TRUE(probe);
    // The hidden parameter counts too; it is marked by its flag and not left out of the list.
    ASSERT_EQ(probe->paramCount(), 4);
    auto mode = probe->paramInfoById(kMode);
    auto hidden = probe->paramInfoById(vst3probe::kHidden);
    auto fine = probe->paramInfoById(kFine);
    ASSERT_TRUE(mode && hidden && fine);
    // VST3 counts steps, not values: Mode's four values, 0 to 3, make 3 steps.
    EXPECT_EQ(mode->step_count, 3);
    EXPECT_EQ(mode->flags, V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_LIST);
    // An exact comparison, so a hidden parameter must not be offered for automation either.
    EXPECT_EQ(hidden->flags, V3_PARAM_IS_HIDDEN);
    EXPECT_EQ(fine->flags, 0);
    EXPECT_DOUBLE_EQ(fine->default_normalised_value, 0.5);
    // The last character is a micro sign, two bytes in UTF-8, which shows that titles beyond ASCII
    // survive the way to VST3 and back.
    EXPECT_EQ(vst3host::utf8(fine->title, 128), "Fine \xC2\xB5");
    EXPECT_EQ(probe->text(kMode, 1.0), "Mode D");
    // No text at all is expected here, not a number made up by the adapter.
    EXPECT_FALSE(probe->text(kFine, 0.5));  // the plug-in has no text for it
}

TEST(Vst3Adapter, TimersRunOnTheHostsRunLoop) {
    Probe probe;
    ASSERT_TRUE(probe);
    auto* timers = probe.hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    ASSERT_TRUE(timers);
    clap_id a = CLAP_INVALID_ID, b = CLAP_INVALID_ID;
    ASSERT_TRUE(timers->register_timer(probe.clapHost(), 16, &a));
    ASSERT_TRUE(timers->register_timer(probe.clapHost(), 250, &b));
    // Distinct ids let the tick list below show which timer fired, and that both did, in the order
    // of registration.
    EXPECT_NE(a, b);
    ASSERT_EQ(probe.loop->timers().size(), 2u);
    EXPECT_EQ(probe.loop->timers()[0].periodMs, 16u);
    EXPECT_EQ(probe.loop->timers()[1].periodMs, 250u);
    probe.loop->fire();
    {
        std::lock_guard lock(probe.log->mutex);
        EXPECT_THAT(probe.log->timerTicks, ElementsAre(a, b));
    }

    // A tick also delivers what the audio thread queued.
    ASSERT_TRUE(probe->start());
    // A gesture without a value is passed on all the same, so the host sees a touch that changed
    // nothing.
    probe.log->emit({{vst3probe::Emit::Begin, kGain}, {vst3probe::Emit::End, kGain}});
    ASSERT_EQ(probe.processOnAudioThread(), V3_OK);
    probe.loop->fire();
    EXPECT_THAT(describe(probe.handler->calls()), ElementsAre("Begin 3", "End 3"));

    EXPECT_TRUE(timers->unregister_timer(probe.clapHost(), a));
    // An id is good for one removal; the second attempt reports failure and leaves the other timer
    // alone.
    EXPECT_FALSE(timers->unregister_timer(probe.clapHost(), a));
    EXPECT_EQ(probe.loop->timers().size(), 1u);
    // Whatever is left goes with the plug-in.
    probe.plugin.reset();
    EXPECT_TRUE(probe.loop->timers().empty());
    // With the plug-in gone, only the references held on the test's side may remain; a higher
    // count would mean the adapter kept one.
    EXPECT_EQ(probe.context->refs(), 1u);
    EXPECT_EQ(probe.loop->refs(), 2u);  // ours and the context's
}

}  // namespace
