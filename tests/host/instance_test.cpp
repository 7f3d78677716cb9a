// The Instance driven against the probe plug-in, which reports what it sees
// through clap.log.
#include "host/instance.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace kithost {
namespace {

constexpr char kProbe[] = "kit.test.probe";
constexpr clap_id kGain = 7;
constexpr clap_id kMode = 9;
// Values sent to this parameter make the probe call the host: 1 asks for a restart, 2 for a
// callback and 3 for a flush.
constexpr clap_id kCommand = 100;

// Copies the texts, so the result stays as it is when the host logs more. A test can note the log
// size first and pass it as `from` to see just what came later; a `from` at or past the end gives
// an empty list.
std::vector<std::string> logs(const Host& host, size_t from = 0) {
    std::vector<std::string> texts;
    const auto& all = host.calls().logs;
    for (size_t i = from; i < all.size(); ++i) texts.push_back(all[i].text);
    return texts;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each log line, from `from` on, starts with the matching prefix.
void expectLogPrefixes(const Host& host, const std::vector<std::string>& prefixes,
                       size_t from = 0) {
    const auto texts = logs(host, from);
    // A failed ASSERT leaves this helper before the loop could index past the shorter list, but
    // the calling test goes on.
    ASSERT_EQ(texts.size(), prefixes.size()) << testing::PrintToString(texts);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test that ignores the rest of the line.
        EXPECT_EQ(texts[i].rfind(prefixes[i], 0), 0u) << texts[i] << " vs " << prefixes[i];
    }
}

// Shares one loaded library among all tests, while each test gets its own host and a probe that is
// open but not yet active. Tests call run() when they need processing.
class InstanceTest : public testing::Test {
  protected:
    // release() passes ownership to the raw static pointer, which TearDownTestSuite deletes. By
    // then each test's fixture, and with it its probe, has been destroyed, so no instance outlives
    // the library code it runs.
    static void SetUpTestSuite() {
        std::string error;
        library_ = PluginLibrary::open(PROBE_PATH, &error).release();
        ASSERT_NE(library_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }

    void SetUp() override {
        std::string error;
        // open creates the instance and also runs init, whereas create leaves init to the caller.
        probe = Instance::open(*library_, host, kProbe, &error);
        ASSERT_NE(probe, nullptr) << error;
    }

    // Allows blocks of 32 to 512 frames at 48000 Hz. A failed ASSERT here ends this helper and not
    // the test that called it.
    void run() {
        ASSERT_TRUE(probe->activate(48000.0, 32, 512));
        ASSERT_TRUE(probe->startProcessing());
    }

    clap_process_status processSilence(uint32_t frames, const InputEventList* in = nullptr,
                                       OutputEventList* out = nullptr) {
        // The vectors start out as zeros, which is the silence. They serve as input and output at
        // once and are gone after the call, so tests judge the block by its status, log and
        // events.
        std::vector<float> left(frames), right(frames);
        float* channels[] = {left.data(), right.data()};
        return probe->process(channels, channels, frames, in, out);
    }

    // The check for an empty log is needed because back() on an empty vector is undefined.
    std::string lastLog() const {
        return host.calls().logs.empty() ? "" : host.calls().logs.back().text;
    }

    static PluginLibrary* library_;
    // Declared before probe and therefore destroyed after it: the probe still logs to the host
    // while it stops, deactivates and is destroyed.
    Host host;
    std::unique_ptr<Instance> probe;
};

PluginLibrary* InstanceTest::library_ = nullptr;

TEST_F(InstanceTest, RunsTheLifeCycleInOrderAndWindsDownFromProcessing) {
    run();
    EXPECT_EQ(processSilence(64), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(host.activeTimers().size(), 1u);
    // Destroying the instance in the middle of processing makes it stop, deactivate and destroy
    // the plug-in by itself; the last three log lines come from here.
    probe.reset();
    expectLogPrefixes(host, {"init main=1 audio=0", "activate 48000 32 512", "start audio=1",
                             "process frames=64", "stop audio=1", "deactivate", "destroy"});
    EXPECT_TRUE(host.activeTimers().empty());
    // The streamed text is evaluated only on failure, when the list has an element 0 to show.
    EXPECT_TRUE(host.calls().threadViolations.empty()) << host.calls().threadViolations[0];
}

TEST_F(InstanceTest, RefusesCallsOutOfOrderWithoutReachingThePlugIn) {
    // The fixture's host already serves the fixture's probe, and a host takes one instance at a
    // time.
    Host other;
    std::string error;
    auto fresh = Instance::create(*library_, other, kProbe, &error);
    ASSERT_NE(fresh, nullptr) << error;
    std::vector<float> buffer(600);
    float* channels[] = {buffer.data(), buffer.data()};

    // Before init, activation, start and processing are all refused.
    EXPECT_FALSE(fresh->activate(48000.0, 1, 512));
    EXPECT_FALSE(fresh->startProcessing());
    EXPECT_EQ(fresh->process(channels, channels, 64), CLAP_PROCESS_ERROR);
    ASSERT_TRUE(fresh->init());
    EXPECT_FALSE(fresh->init());
    EXPECT_FALSE(fresh->startProcessing());
    ASSERT_TRUE(fresh->activate(48000.0, 1, 512));
    EXPECT_FALSE(fresh->activate(48000.0, 1, 512));
    // Being active is not enough: process also needs startProcessing first.
    EXPECT_EQ(fresh->process(channels, channels, 64), CLAP_PROCESS_ERROR);
    ASSERT_TRUE(fresh->startProcessing());
    EXPECT_FALSE(fresh->startProcessing());
    // The maximum given to activate was 512, so 513 frames are refused and 512 is the largest
    // block let through. The buffer holds 600 samples, enough for either.
    EXPECT_EQ(fresh->process(channels, channels, 513), CLAP_PROCESS_ERROR);
    EXPECT_EQ(fresh->process(channels, channels, 512), CLAP_PROCESS_CONTINUE);
    // Just the four accepted calls left a log line, which shows that the refused ones did not get
    // as far as the plug-in.
    expectLogPrefixes(other, {"init", "activate", "start", "process frames=512"});
}

TEST_F(InstanceTest, ProcessesAnyChannelCountInPlaceOrApart) {
    run();
    for (size_t channelCount : {1u, 2u, 4u}) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << channelCount << " channels, in place " << inPlace);
            constexpr uint32_t kFrames = 48;
            std::vector<std::vector<float>> in(channelCount), out(channelCount);
            std::vector<float*> inPointers, outPointers;
            for (size_t c = 0; c < channelCount; ++c) {
                // The value tells channel and frame apart: channel 2, frame 5 holds 205 and must
                // come out as 102.5. Swapped channels or shifted frames would therefore show.
                for (uint32_t i = 0; i < kFrames; ++i) in[c].push_back(float(c * 100 + i));
                // Correct output is 0 or more, so a sample the plug-in failed to write stands out
                // as -1.
                out[c].assign(kFrames, -1.0f);
                inPointers.push_back(in[c].data());
                outPointers.push_back(inPlace ? in[c].data() : out[c].data());
            }
            const AudioBus input{inPointers};
            const AudioBus output{outPointers};
            InputEventList events;
            // Set at frame 0 so that the gain covers the whole block. Halving these floats is
            // exact, which allows the comparison for equality below.
            events.paramValue(0, kGain, 0.5);
            ProcessCall call;
            call.frames = kFrames;
            call.inputs = std::span(&input, 1);
            call.outputs = std::span(&output, 1);
            call.inEvents = &events;
            ASSERT_EQ(probe->process(call), CLAP_PROCESS_CONTINUE);

            const std::string n = std::to_string(channelCount);
            // The log gives inputs before outputs, and to_string turns the bool into 0 or 1, so
            // two separate channels read as channels=2/2 in-place=0.
            EXPECT_TRUE(contains(lastLog(), "ports=1/1 channels=" + n + "/" + n +
                                                " in-place=" + std::to_string(inPlace)))
                << lastLog();
            for (size_t c = 0; c < channelCount; ++c) {
                for (uint32_t i = 0; i < kFrames; ++i) {
                    const float original = float(c * 100 + i);
                    ASSERT_EQ(outPointers[c][i], original * 0.5f) << c << "," << i;
                    // With separate buffers the input must survive the call; in place it has been
                    // overwritten by the output.
                    if (!inPlace) {
                        ASSERT_EQ(in[c][i], original);
                    }
                }
            }
        }
    }
}

TEST_F(InstanceTest, ProcessesWithoutAnInputPort) {
    run();
    // Filled with 9 so that the zeros found afterwards must have been written during the call.
    std::vector<float> left(32, 9.0f), right(32, 9.0f);
    float* out[] = {left.data(), right.data()};
    // An empty input list means no input port at all, and the log shows ports=0/1 for it.
    EXPECT_EQ(probe->process({}, out, 32), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(contains(lastLog(), "ports=0/1 channels=0/2")) << lastLog();
    EXPECT_EQ(left, std::vector<float>(32, 0.0f));
}

TEST_F(InstanceTest, SteadyTimeCountsFramesSinceActivate) {
    run();
    processSilence(64);
    EXPECT_TRUE(contains(lastLog(), "steady=0 transport=0")) << lastLog();
    processSilence(100);
    // Steady time is the position at the start of a block: the 64 frames already done count, the
    // 100 of this block do not yet.
    EXPECT_TRUE(contains(lastLog(), "steady=64 ")) << lastLog();

    const clap_event_transport transport{};
    std::vector<float> buffer(16);
    float* channels[] = {buffer.data()};
    const AudioBus bus{channels};
    ProcessCall call;
    call.frames = 16;
    call.inputs = std::span(&bus, 1);
    call.outputs = std::span(&bus, 1);
    call.transport = &transport;
    // A value set by the caller is passed on in place of the running count.
    call.steadyTime = 1000;
    probe->process(call);
    EXPECT_TRUE(contains(lastLog(), "steady=1000 transport=1")) << lastLog();

    // Called while still processing, deactivate has to stop first; run() can then activate and
    // start again, and the count begins at 0.
    probe->deactivate();
    run();
    processSilence(8);
    EXPECT_TRUE(contains(lastLog(), "steady=0 ")) << lastLog();
}

TEST_F(InstanceTest, MarksTheAudioThreadWhileProcessing) {
    run();
    processSilence(16);
    EXPECT_TRUE(contains(lastLog(), "main=0 audio=1")) << lastLog();
    // The audio role goes to whichever thread calls process, here a new one. get() waits for it,
    // so the log is complete when it is read.
    std::async(std::launch::async, [this] { processSilence(16); }).get();
    EXPECT_TRUE(contains(lastLog(), "main=0 audio=1")) << lastLog();
    // The role lasts for the call alone, so the test thread is back to being the main thread.
    EXPECT_TRUE(host.isMainThread());
    EXPECT_FALSE(host.isAudioThread());
    probe->reset();
    EXPECT_EQ(lastLog(), "reset audio=1");
}

TEST_F(InstanceTest, EventsReachThePlugInAndItsPushesComeBack) {
    run();
    InputEventList in;
    in.paramValue(0, kGain, 0.25);
    in.noteOn(3, 60);
    in.paramValue(5, kMode, 2.0);
    OutputEventList out;
    processSilence(16, &in, &out);
    EXPECT_TRUE(contains(lastLog(), "refused=0")) << lastLog();
    // The probe pushes the two parameter values back but not the note.
    ASSERT_EQ(out.paramValues().size(), 2u);
    EXPECT_EQ(out.paramValues()[1].param_id, kMode);
    EXPECT_EQ(probe->paramValue(kGain), 0.25);
    EXPECT_EQ(probe->paramValue(kMode), 2.0);

    // Emptied first, so that the size checked below counts this run alone.
    out.clear();
    // Of the probe's two pushes the second is refused, which leaves one event stored and refused=1
    // in the log.
    out.refuseEvery(2);
    processSilence(16, &in, &out);
    EXPECT_TRUE(contains(lastLog(), "refused=1")) << lastLog();
    EXPECT_EQ(out.size(), 1u);

    // Without an output list the plug-in's pushes are taken and dropped.
    processSilence(16, &in, nullptr);
    EXPECT_TRUE(contains(lastLog(), "refused=0")) << lastLog();
}

TEST_F(InstanceTest, ReadsParametersAndTheirTexts) {
    EXPECT_EQ(probe->paramCount(), 3u);
    const auto gain = probe->paramInfo(0);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->id, kGain);
    EXPECT_STREQ(gain->name, "Gain");
    EXPECT_STREQ(gain->module, "Main");
    EXPECT_EQ(gain->min_value, 0.0);
    EXPECT_EQ(gain->max_value, 2.0);
    EXPECT_EQ(gain->default_value, 1.0);
    // Three parameters have the indices 0 to 2, so 3 yields an empty optional.
    EXPECT_FALSE(probe->paramInfo(3));
    const auto mode = probe->paramInfoById(kMode);
    ASSERT_TRUE(mode);
    // The whole flag word is compared, so any further flag on this parameter would fail the test.
    EXPECT_EQ(mode->flags, uint32_t{CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM});
    EXPECT_FALSE(probe->paramInfoById(55));

    EXPECT_EQ(probe->paramValue(kGain), 1.0);
    EXPECT_FALSE(probe->paramValue(55));
    EXPECT_EQ(probe->valueToText(kGain, 1.5), "1.50 x");
    // A capacity of 3 leaves room for two characters and the terminator, so "1.50 x" is cut to
    // "1.".
    EXPECT_EQ(probe->valueToText(kGain, 1.5, 3), "1.");
    EXPECT_EQ(probe->valueToText(kMode, 3.0), "D");
    EXPECT_FALSE(probe->valueToText(55, 0.0));
    EXPECT_EQ(probe->textToValue(kGain, "0.25"), 0.25);
    EXPECT_EQ(probe->textToValue(kMode, "C"), 2.0);
    // No mode has this text, and the failure comes back as an empty optional instead of a default
    // value.
    EXPECT_FALSE(probe->textToValue(kMode, "Z"));
}

TEST_F(InstanceTest, FlushesOnTheThreadTheStateCallsFor) {
    InputEventList in;
    in.paramValue(0, kGain, 0.75);
    OutputEventList out;
    // While the plug-in is inactive, a flush is main-thread work.
    ASSERT_TRUE(probe->flush(in, out));
    EXPECT_EQ(lastLog(), "flush main=1 audio=0 refused=0");
    EXPECT_EQ(probe->paramValue(kGain), 0.75);
    EXPECT_EQ(out.size(), 1u);

    ASSERT_TRUE(probe->activate(48000.0, 32, 512));
    // Once the plug-in is active, the same call has to run in the audio role.
    ASSERT_TRUE(probe->flush(in, out));
    EXPECT_EQ(lastLog(), "flush main=0 audio=1 refused=0");
    ASSERT_TRUE(probe->startProcessing());
    // During processing a separate flush is refused; parameter events go in with the process call
    // instead.
    EXPECT_FALSE(probe->flush(in, out));
}

TEST_F(InstanceTest, StateSurvivesChunkedStreamsAndReportsBrokenOnes) {
    InputEventList in;
    // 0.3 has no exact binary form, so rounding it to float on the way through the state would
    // break the equality checked after loading.
    in.paramValue(0, kGain, 0.3);
    in.paramValue(0, kMode, 2.0);
    OutputEventList out;
    probe->flush(in, out);

    MemoryOutStream saved(1);
    ASSERT_TRUE(probe->saveState(saved));
    // More than one call for every three bytes means the state went out in small pieces, so saving
    // had to carry on across many writes.
    EXPECT_GT(saved.calls(), saved.bytes().size() / 3);

    Host otherHost;
    std::string error;
    auto other = Instance::open(*library_, otherHost, kProbe, &error);
    ASSERT_NE(other, nullptr) << error;
    MemoryInStream load(saved.bytes(), 2);
    ASSERT_TRUE(other->loadState(load));
    EXPECT_EQ(other->paramValue(kGain), 0.3);
    EXPECT_EQ(other->paramValue(kMode), 2.0);

    for (StreamFault fault :
         {StreamFault{StreamFault::Kind::Error, 4}, StreamFault{StreamFault::Kind::Stall, 4}}) {
        MemoryOutStream broken;
        broken.setFault(fault);
        // A stream that fails or stalls has to surface as false; otherwise a cut-off state could
        // pass for a whole one.
        EXPECT_FALSE(probe->saveState(broken));
        MemoryInStream cut(saved.bytes());
        cut.setFault({fault.kind, 3});
        EXPECT_FALSE(other->loadState(cut));
    }

    const auto bytes = probe->saveState();
    ASSERT_TRUE(bytes);
    // The size of the chunks must leave no mark on the data, so both ways of saving give the same
    // bytes.
    EXPECT_EQ(*bytes, saved.bytes());
    EXPECT_TRUE(other->loadState(*bytes));
}

TEST_F(InstanceTest, DescribesPortsLatencyAndMissingExtensions) {
    // The flag picks the side: true asks about inputs, false about outputs.
    ASSERT_EQ(probe->audioPortCount(true), 1u);
    const auto in = probe->audioPortInfo(0, true);
    ASSERT_TRUE(in);
    EXPECT_STREQ(in->name, "In");
    EXPECT_EQ(in->channel_count, 2u);
    EXPECT_STREQ(in->port_type, CLAP_PORT_STEREO);
    // The pair is named by port id and not by index: 1 is the id of the output port checked below,
    // which sits at index 0.
    EXPECT_EQ(in->in_place_pair, 1u);
    const auto out = probe->audioPortInfo(0, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id, 1u);
    EXPECT_FALSE(probe->audioPortInfo(1, false));
    EXPECT_EQ(probe->latency(), 64u);

    // The probe has no note ports and offers no render or GUI extension. The wrappers then answer
    // with zero, an empty optional, null or false, so callers need not look for the extension
    // first.
    EXPECT_EQ(probe->notePortCount(true), 0u);
    EXPECT_FALSE(probe->notePortInfo(0, true));
    EXPECT_EQ(probe->renderExt(), nullptr);
    EXPECT_FALSE(probe->hasHardRealtimeRequirement());
    EXPECT_FALSE(probe->setRenderMode(KIT_CLAP_RENDER_OFFLINE));
    EXPECT_EQ(probe->guiExt(), nullptr);
    EXPECT_FALSE(probe->guiCreate(CLAP_WINDOW_API_X11, false));
}

TEST_F(InstanceTest, FiresTheTimersThePlugInRegistered) {
    // The timer is there after open alone, before any activation.
    const auto timers = host.activeTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].periodMs, 30u);
    probe->fireTimers();
    // The plug-in must be given the id the host handed out at registration, because that is how it
    // tells its timers apart.
    EXPECT_EQ(lastLog(), "timer " + std::to_string(timers[0].id));
}

TEST_F(InstanceTest, ShowsAndPerformsThePlugInsContextMenu) {
    const std::vector<MenuItem> expected = {MenuItem::title("Probe"),
                                            MenuItem::entry("Reset gain", 1), MenuItem::separator(),
                                            MenuItem::checkEntry("Soft", 2, false, false)};
    EXPECT_EQ(probe->contextMenu(), expected);
    EXPECT_EQ(probe->contextMenu(MenuTarget{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kGain}),
              expected);
    // For this target the probe offers no menu, which is reported as an empty optional and not as
    // an empty list.
    EXPECT_FALSE(probe->contextMenu(MenuTarget{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kMode}));

    InputEventList in;
    // Moved away from its default first, so that the return to 1.0 shows the action took effect.
    in.paramValue(0, kGain, 0.5);
    OutputEventList out;
    probe->flush(in, out);
    EXPECT_TRUE(probe->performMenuAction(std::nullopt, 1));
    EXPECT_EQ(probe->paramValue(kGain), 1.0);
    // No entry of the menu carries id 5, so the action is refused.
    EXPECT_FALSE(probe->performMenuAction(std::nullopt, 5));
}

TEST_F(InstanceTest, IdleServesWhatThePlugInRequested) {
    run();
    // The probe acts on the value inside process, where the host merely records the request; a
    // later idle() serves it.
    auto command = [this](double value) {
        InputEventList in;
        in.paramValue(0, kCommand, value);
        processSilence(16, &in);
    };

    command(1.0);  // request_restart
    EXPECT_EQ(host.calls().requestRestart, 1u);
    // Noting the log size here limits the next check to what idle() itself caused.
    size_t mark = host.calls().logs.size();
    probe->idle();
    // The restart reuses the settings of the last activation and goes back to processing, since
    // that was the state before.
    expectLogPrefixes(host, {"stop", "deactivate", "activate 48000 32 512", "start"}, mark);
    EXPECT_TRUE(probe->isProcessing());

    command(2.0);  // request_callback
    mark = host.calls().logs.size();
    probe->idle();
    expectLogPrefixes(host, {"main-thread main=1 audio=0"}, mark);

    // request_flush from inside process is a plug-in fault the host flags.
    command(3.0);
    ASSERT_EQ(host.calls().threadViolations.size(), 1u);
    EXPECT_TRUE(contains(host.calls().threadViolations[0], "request_flush"));

    // A flush asked for while processing waits for the host to stop.
    std::async(std::launch::async, [this] {
        const clap_host* h = host.clap();
        static_cast<const clap_host_params*>(h->get_extension(h, CLAP_EXT_PARAMS))
            ->request_flush(h);
    }).get();
    mark = host.calls().logs.size();
    probe->idle();
    // No new log line means the flush is held back while the plug-in is processing.
    EXPECT_EQ(host.calls().logs.size(), mark);
    // Stopping is enough to release the flush. The plug-in is still active, so it runs in the
    // audio role.
    probe->stopProcessing();
    probe->idle();
    EXPECT_EQ(lastLog(), "flush main=0 audio=1 refused=0");
}

TEST_F(InstanceTest, ServesOneInstancePerHostAndKnownIdsOnly) {
    std::string error;
    // The id is valid; the call fails because the fixture's probe still holds the host.
    EXPECT_EQ(Instance::create(*library_, host, kProbe, &error), nullptr);
    EXPECT_TRUE(contains(error, "already serves")) << error;

    Host other;
    EXPECT_EQ(Instance::create(*library_, other, "kit.test.nothing", &error), nullptr);
    EXPECT_TRUE(contains(error, "kit.test.nothing")) << error;
    // A failed create leaves the host free.
    EXPECT_NE(Instance::create(*library_, other, kProbe, &error), nullptr) << error;

    // Destroying the instance frees its host, so the same host can serve a new one.
    probe.reset();
    EXPECT_NE(Instance::open(*library_, host, kProbe, &error), nullptr) << error;
}

}  // namespace
}  // namespace kithost
