// The processing frame, watched through the probe product: how a host block
// is cut into processBlock calls, the transport each call sees, the notes it
// gets, the pass-through when the ports are not stereo, the latency restart.
#include "frame/probe_log.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <gtest/gtest.h>

#include <clap/events.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends hand-made host blocks through the probe plug-ins and checks what their processBlock calls
// recorded. The plug-in library is opened once and shared, while each Probe owns a host and an
// active, processing instance. Its log pointer leads straight into the plug-in: tests read the
// recorded calls there and also write to it to change the reported latency or to make callbacks
// throw. run() clears the recorded calls before it processes, so the checks after it concern that
// one block. Tests that need unusual ports fill their own buffers, clear the log themselves and
// call process directly.
const kithost::PluginLibrary& probeLibrary() {
    // A function-local static is initialised on the first call, so the library stays loaded until
    // the program ends and outlives the Probe objects made inside the tests.
    static std::unique_ptr<kithost::PluginLibrary> lib = [] {
        std::string error;
        auto opened = kithost::PluginLibrary::open(FRAME_PROBE_PATH, &error);
        if (!opened) ADD_FAILURE() << error;
        return opened;
    }();
    return *lib;
}

struct Probe {
    // Members are destroyed in reverse order, so the host must stay declared before the instance
    // that was opened with it.
    kithost::Host host;
    std::unique_ptr<kithost::Instance> instance;
    // Not owned: it points at a member of the plug-in object, is valid only while the instance
    // lives, and stays null when opening failed.
    probe::Log* log = nullptr;
    std::vector<float> inL, inR, outL, outR;

    explicit Probe(const char* id, double rate = 48000) {
        std::string error;
        instance = kithost::Instance::open(probeLibrary(), host, id, &error);
        if (!instance) {
            ADD_FAILURE() << error;
            return;
        }
        // Extensions come back as const, but the tests set latency and throws through this
        // pointer. The log itself is not a const object, so writing to it is allowed.
        log = const_cast<probe::Log*>(instance->extension<probe::Log>(probe::kExtension));
        // Blocks may hold up to 4096 frames after this; a longer one needs a new activation.
        EXPECT_TRUE(instance->activate(rate, 1, 4096));
        EXPECT_TRUE(instance->startProcessing());
    }

    // One stereo block in separate buffers; the input counts up from 1.
    void run(uint32_t frames, const kithost::InputEventList* events = nullptr,
             const clap_event_transport* transport = nullptr) {
        inL.assign(frames, 0.0f);
        inR.assign(frames, 0.0f);
        // Values differ from frame to frame and the right channel is negated, so a shifted copy or
        // swapped channels would show.
        for (uint32_t i = 0; i < frames; ++i) inL[i] = float(i + 1), inR[i] = -float(i + 1);
        // The filler reveals output that was not written.
        outL.assign(frames, 7.0f);
        outR.assign(frames, 7.0f);
        float* in[] = {inL.data(), inR.data()};
        float* out[] = {outL.data(), outR.data()};
        log->calls.clear();
        EXPECT_EQ(instance->process(in, out, frames, events, nullptr, transport),
                  CLAP_PROCESS_CONTINUE);
    }
};

TEST(Frame, ParameterEventsCutTheBlock) {
    Probe p("kit.probe.effect");
    kithost::InputEventList events;
    events.paramValue(0, 0, 10);
    events.paramValue(100, 0, 20);
    // Shares frame 100 with the event before it. Both take effect at one cut, so there are two
    // calls and not three, the second with 512 - 100 = 412 frames.
    events.paramValue(100, 1, 1);
    p.run(512, &events);
    ASSERT_EQ(p.log->calls.size(), 2u);
    EXPECT_EQ(p.log->calls[0].offset, 0u);
    EXPECT_EQ(p.log->calls[0].frames, 100u);
    EXPECT_EQ(p.log->calls[0].param0, 10);
    EXPECT_EQ(p.log->calls[1].offset, 100u);
    EXPECT_EQ(p.log->calls[1].frames, 412u);
    EXPECT_EQ(p.log->calls[1].param0, 20);
    EXPECT_EQ(p.log->calls[1].param1, 1);
    EXPECT_EQ(p.outL, p.inL);
}

TEST(Frame, EventsPastTheBlockApplyAfterIt) {
    Probe p("kit.probe.effect");
    kithost::InputEventList events;
    // Frame 600 lies beyond the 512 frames. The block runs whole with the default of 50, and 33 is
    // stored afterwards instead of being lost.
    events.paramValue(600, 0, 33);
    p.run(512, &events);
    ASSERT_EQ(p.log->calls.size(), 1u);
    EXPECT_EQ(p.log->calls[0].frames, 512u);
    EXPECT_EQ(p.log->calls[0].param0, 50);
    EXPECT_EQ(p.instance->paramValue(0), 33);
}

TEST(Frame, EmptyBlockStillAppliesParameters) {
    Probe p("kit.probe.effect");
    kithost::InputEventList events;
    events.paramValue(0, 0, 70);
    // With no frames there is nothing to hand to processBlock, but the parameter event must still
    // be taken.
    p.run(0, &events);
    EXPECT_TRUE(p.log->calls.empty());
    EXPECT_EQ(p.instance->paramValue(0), 70);
}

TEST(Frame, NotesDoNotCutButParametersBehindThemDo) {
    Probe p("kit.probe.note-effect");
    kithost::InputEventList events;
    events.noteOn(300, 60, 0.5);
    events.noteOn(300, 62, 2.0);    // velocity limited to 1
    events.midi(300, 0x90, 64, 0);  // note on with velocity 0 is a note off
    // This is the only event that cuts. The three notes at 300 therefore all land in the first
    // call of 400 frames, and the second call gets none.
    events.paramValue(400, 0, 90);
    p.run(512, &events);
    ASSERT_EQ(p.log->calls.size(), 2u);
    EXPECT_EQ(p.log->calls[0].frames, 400u);
    ASSERT_EQ(p.log->calls[0].notes.size(), 3u);
    const auto& n = p.log->calls[0].notes;
    EXPECT_EQ(n[0].time, 300u);
    EXPECT_EQ(n[0].key, 60);
    EXPECT_TRUE(n[0].on);
    EXPECT_FLOAT_EQ(n[0].velocity, 0.5f);
    EXPECT_FLOAT_EQ(n[1].velocity, 1.0f);
    EXPECT_EQ(n[2].key, 64);
    EXPECT_FALSE(n[2].on);
    // A MIDI message carries no note id, so -1 stands for unspecified.
    EXPECT_EQ(n[2].noteId, -1);
    EXPECT_TRUE(p.log->calls[1].notes.empty());
}

TEST(Frame, NoteTimesAreRelativeToTheirBlockAndLimitedToIt) {
    Probe p("kit.probe.note-effect");
    kithost::InputEventList events;
    events.paramValue(100, 0, 10);
    events.noteOn(250, 61);
    events.noteOn(9999, 62);  // past the block: limited to its last frame
    p.run(512, &events);
    ASSERT_EQ(p.log->calls.size(), 2u);
    ASSERT_EQ(p.log->calls[1].notes.size(), 2u);
    // The cut at 100 starts the second call, so host frame 250 becomes 250 - 100 = 150.
    EXPECT_EQ(p.log->calls[1].notes[0].time, 150u);
    // 9999 is first limited to the last host frame, 511, and then becomes 511 - 100 = 411.
    EXPECT_EQ(p.log->calls[1].notes[1].time, 411u);
}

TEST(Frame, EffectsIgnoreNotes) {
    Probe p("kit.probe.effect");
    kithost::InputEventList events;
    events.noteOn(10, 60);
    p.run(64, &events);
    ASSERT_EQ(p.log->calls.size(), 1u);
    EXPECT_TRUE(p.log->calls[0].notes.empty());
}

TEST(Frame, InstrumentOutputStartsSilent) {
    Probe p("kit.probe.instrument");
    std::vector<float> outL(128, 5.0f), outR(128, 5.0f);
    float* out[] = {outL.data(), outR.data()};
    p.log->calls.clear();
    // No input bus is passed, which run() cannot do, hence the direct call.
    EXPECT_EQ(p.instance->process({}, out, 128), CLAP_PROCESS_CONTINUE);
    ASSERT_EQ(p.log->calls.size(), 1u);
    // The probe writes no zeros of its own, it only copies input to output, so the silence that
    // replaces the 5.0 filler has to come from the frame.
    EXPECT_EQ(outL, std::vector<float>(128, 0.0f));
}

TEST(Frame, TransportPositionFollowsTheSubBlock) {
    Probe p("kit.probe.effect");
    clap_event_transport t{};
    t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    t.tempo = 120;
    // CLAP gives beat positions in fixed point; the factor stands for one beat, so this is beat 4.
    t.song_pos_beats = 4 * CLAP_BEATTIME_FACTOR;
    t.bar_start = 4 * CLAP_BEATTIME_FACTOR;
    t.tsig_num = 3;
    t.tsig_denom = 8;
    kithost::InputEventList events;
    // 24000 frames at 48000 Hz are half a second, which is one beat at 120 BPM. The second call
    // must therefore start at beat 4 + 1 = 5, while the bar start stays at 4.
    events.paramValue(24000, 0, 1);
    p.run(30000 > 4096 ? 4096 : 30000, nullptr, &t);  // warm-up within the activated size
    p.instance->deactivate();
    // The block of 30000 frames would exceed the 4096 the probe was activated with.
    ASSERT_TRUE(p.instance->activate(48000, 1, 48000));
    ASSERT_TRUE(p.instance->startProcessing());
    p.run(30000, &events, &t);
    ASSERT_EQ(p.log->calls.size(), 2u);
    EXPECT_DOUBLE_EQ(p.log->calls[0].beat, 4.0);
    EXPECT_DOUBLE_EQ(p.log->calls[1].beat, 5.0);
    EXPECT_TRUE(p.log->calls[1].playing);
    EXPECT_EQ(p.log->calls[1].tempo, 120);
    EXPECT_DOUBLE_EQ(p.log->calls[1].barStart, 4.0);
    EXPECT_EQ(p.log->calls[1].numerator, 3);
    EXPECT_EQ(p.log->calls[1].denominator, 8);
}

TEST(Frame, TransportDefaultsAndBadValues) {
    // A zero denominator and a tempo that is not a positive finite number are ignored.
    for (double tempo : {-5.0, 0.0, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        // A new instance for each tempo keeps an earlier transport from influencing the result.
        Probe p("kit.probe.effect");
        clap_event_transport t{};
        t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
        t.flags = CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_HAS_TEMPO;
        t.tsig_num = 7;
        t.tsig_denom = 0;
        t.tempo = tempo;
        p.run(64, nullptr, &t);
        ASSERT_EQ(p.log->calls.size(), 1u);
        // The time signature falls back as a whole: with denominator 0 the numerator 7 is dropped
        // too, giving 4/4.
        EXPECT_EQ(p.log->calls[0].numerator, 4);
        EXPECT_EQ(p.log->calls[0].denominator, 4);
        EXPECT_EQ(p.log->calls[0].tempo, 120) << tempo;
        EXPECT_FALSE(p.log->calls[0].playing);
        // The beats timeline flag is not set, so the position stays 0.
        EXPECT_EQ(p.log->calls[0].beat, 0);
    }
}

TEST(Frame, TransportEventMidBlockCuts) {
    Probe p("kit.probe.effect");
    clap_event_transport t{};
    t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags =
        CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
    t.tempo = 60;
    t.song_pos_beats = 8 * CLAP_BEATTIME_FACTOR;
    kithost::InputEventList events;
    events.transport(256, t);
    // No transport is passed for the block itself, so the first 256 frames see a stopped transport
    // and only the event starts it.
    p.run(1024, &events);
    ASSERT_EQ(p.log->calls.size(), 2u);
    EXPECT_FALSE(p.log->calls[0].playing);
    EXPECT_EQ(p.log->calls[1].offset, 256u);
    EXPECT_DOUBLE_EQ(p.log->calls[1].beat, 8.0);  // position at the event's own time
    EXPECT_EQ(p.log->calls[1].tempo, 60);
}

TEST(Frame, UnknownEventSpacesCut) {
    Probe p("kit.probe.effect");
    kithost::InputEventList events;
    // A bare header at frame 200 in a space other than the core one. The frame still splits there,
    // so the first call ends at 200.
    events.addRaw({sizeof(clap_event_header), 200, 0x1234, 1, 0});
    p.run(512, &events);
    ASSERT_EQ(p.log->calls.size(), 2u);
    EXPECT_EQ(p.log->calls[0].frames, 200u);
}

TEST(Frame, MonoInputPassesThrough) {
    Probe p("kit.probe.effect");
    std::vector<float> mono(64, 0.25f), outL(64, 9.0f), outR(64, 9.0f);
    float* in[] = {mono.data()};
    float* out[] = {outL.data(), outR.data()};
    p.log->calls.clear();
    EXPECT_EQ(p.instance->process(in, out, 64), CLAP_PROCESS_CONTINUE);
    // With one input channel the product is not called at all; the frame copies the channel to the
    // left output and clears the right one.
    EXPECT_TRUE(p.log->calls.empty());
    EXPECT_EQ(outL, mono);
    EXPECT_EQ(outR, std::vector<float>(64, 0.0f));
}

TEST(Frame, SidechainReachesTheProduct) {
    Probe p("kit.probe.sidechain");
    ASSERT_EQ(p.instance->audioPortCount(true), 2u);
    auto side = p.instance->audioPortInfo(1, true);
    ASSERT_TRUE(side);
    EXPECT_STREQ(side->name, "Sidechain");
    // The side-chain has no output to share a buffer with, so it names no in-place partner.
    EXPECT_EQ(side->in_place_pair, CLAP_INVALID_ID);

    std::vector<float> l(32, 1), r(32, 1), s(32, 0.5f), ol(32), orr(32);
    float* main[] = {l.data(), r.data()};
    // A single channel on purpose: the product must then get the same pointer for left and right.
    float* sideChannels[] = {s.data()};
    float* outs[] = {ol.data(), orr.data()};
    kithost::AudioBus inputs[] = {{main}, {sideChannels}};
    kithost::AudioBus outputs[] = {{outs}};
    kithost::ProcessCall call;
    call.frames = 32;
    call.inputs = inputs;
    call.outputs = outputs;
    p.log->calls.clear();
    EXPECT_EQ(p.instance->process(call), CLAP_PROCESS_CONTINUE);
    ASSERT_EQ(p.log->calls.size(), 1u);
    EXPECT_TRUE(p.log->calls[0].sidechain);
    EXPECT_TRUE(p.log->calls[0].sidechainSame);
}

TEST(Frame, LatencyChangeAsksForOneRestart) {
    Probe p("kit.probe.effect");
    // Changes what the probe's latency() returns while it is running. Two blocks follow, but the
    // second must not repeat the restart request.
    p.log->latency = 64;
    p.run(32);
    p.run(32);
    EXPECT_EQ(p.host.calls().requestRestart, 1u);
    // The host restarts: activation reports the new latency once and re-arms
    // the request; a host that restarts again when told finds nothing new.
    p.host.clearCalls();
    // This restarts from inside the activation that reports the change. The nested activation
    // finds the latency already reported, so the count stays at 1 and the recursion ends.
    p.host.answers().onLatencyChanged = [&] {
        p.instance->deactivate();
        p.instance->activate(48000, 1, 4096);
    };
    p.instance->stopProcessing();
    p.instance->deactivate();
    ASSERT_TRUE(p.instance->activate(48000, 1, 4096));
    // Removed so that a later notification cannot restart the plug-in again.
    p.host.answers().onLatencyChanged = nullptr;
    EXPECT_EQ(p.host.calls().latencyChanged, 1u);
    EXPECT_EQ(p.instance->latency(), 64u);
    ASSERT_TRUE(p.instance->startProcessing());
    p.run(32);
    EXPECT_EQ(p.host.calls().requestRestart, 0u);
}

TEST(Frame, DenormalsAreFlushedOnlyDuringProcess) {
    // The caller's floating-point control comes back unchanged.
    Probe p("kit.probe.effect");
    // 1e-40 is below the smallest normal float, and volatile keeps the compiler from working out
    // the product in advance.
    volatile float tiny = 1e-40f;
    p.run(16);
    // The exact half, 5e-41, is still a representable denormal. It turns into 0 only if flushing
    // was left switched on after process.
    volatile float half = tiny * 0.5f;
    EXPECT_NE(half, 0.0f);
}

}  // namespace

// A product that throws inside a callback leaves the host with the call's
// failure value, never the exception.
TEST(Frame, ThrowingProductGivesTheFailureValue) {
    Probe p("kit.probe.effect");
    p.log->throws = true;
    EXPECT_EQ(p.instance->valueToText(0, 50), std::nullopt);
    EXPECT_EQ(p.instance->latency(), 0u);
    p.instance->stopProcessing();
    p.instance->deactivate();
    // Here prepare throws, so activation reports failure. The success below, once the flag is
    // cleared, shows that the failed attempt left the plug-in usable.
    EXPECT_FALSE(p.instance->activate(48000, 1, 4096));
    p.log->throws = false;
    EXPECT_TRUE(p.instance->activate(48000, 1, 4096));
}
