// The CLAP process call under a hostile host: blocks of 0 to 4096 frames,
// event lists out of time order, times past the block, unknown event spaces
// and types, short event records, parameter ids outside the table, values
// that are not finite, separate, in-place and odd buffers of 32 or 64 bits
// (each port its own), mono and missing ports, audio that is not finite, and flush, reset and
// re-activation between blocks. After each block every parameter is finite and in range, and when
// the block's input is finite, every output sample was written and is finite,
// even right after a block whose input was not.
#include "fuzz_plugin.h"

#include "host/event_list.h"

#include <FuzzedDataProvider.h>

#include <clap/events.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using dorvfuzz::check;

namespace {

// Both the block size promised at activation and the top of the range a block's length is drawn
// from, so no block is longer than the plug-in was told to expect.
constexpr uint32_t kMaxFrames = 4096;
// The loudest input sample taken for audio. Input near the float limit fills
// the chain's memory with huge finite values, and its output then overflows
// to infinity until the chain has rung out, so the fuzzer sends none.
constexpr float kLoudest = 1e30f;

// About half the draws pick a table entry, the rest any finite double. ConsumeFloatingPoint gives
// neither infinities nor not-a-number, so here those come from the table alone.
double hostileValue(FuzzedDataProvider& in) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double values[] = {std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::signaling_NaN(),
                                 inf,
                                 -inf,
                                 std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 -0.0,
                                 0.5,
                                 1.0};
    if (in.ConsumeBool())
        return values[in.ConsumeIntegralInRange<size_t>(0, std::size(values) - 1)];
    return in.ConsumeFloatingPoint<double>();
}

// With 256 frames the cases give 0 to 256, then 256 to 1256, then any 32-bit time, then 0. The
// first range includes `frames` itself, one past the last sample. The sum in the second cannot
// wrap, as a block has at most 4096 frames.
uint32_t eventTime(FuzzedDataProvider& in, uint32_t frames) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegralInRange<uint32_t>(0, frames);
        case 1:
            return frames + in.ConsumeIntegralInRange<uint32_t>(0, 1000);
        case 2:
            return in.ConsumeIntegral<uint32_t>();
        default:
            return 0;
    }
}

// One draw in eight is any 32-bit id. The others stay within 0 to 9, so that most events do not
// miss the parameter table merely by chance.
clap_id paramId(FuzzedDataProvider& in) {
    return in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<uint32_t>()
                                                : in.ConsumeIntegralInRange<uint32_t>(0, 9);
}

// The time is drawn before the kind, so all kinds share the same spread of times. Of ten kinds,
// three are parameter values and three (7 to 9) are raw events. Nothing is put in order here; the
// caller decides whether to sort the list.
void addEvent(FuzzedDataProvider& in, kithost::InputEventList& events, uint32_t frames) {
    const uint32_t time = eventTime(in, frames);
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1:
        case 2:
            events.paramValue(time, paramId(in), hostileValue(in));
            break;
        case 3:
            events.paramMod(time, paramId(in), hostileValue(in));
            break;
        case 4:
            if (in.ConsumeBool())
                events.gestureBegin(time, paramId(in));
            else
                events.gestureEnd(time, paramId(in));
            break;
        case 5: {
            // The header and the loop fields stay zero, and the time is handed to the list
            // separately.
            clap_event_transport t{};
            t.flags = in.ConsumeIntegral<uint32_t>();
            t.song_pos_beats = in.ConsumeIntegral<int64_t>();
            t.song_pos_seconds = in.ConsumeIntegral<int64_t>();
            t.tempo = hostileValue(in);
            t.tempo_inc = hostileValue(in);
            t.bar_start = in.ConsumeIntegral<int64_t>();
            t.bar_number = in.ConsumeIntegral<int32_t>();
            t.tsig_num = in.ConsumeIntegral<uint16_t>();
            t.tsig_denom = in.ConsumeIntegral<uint16_t>();
            events.transport(time, t);
            break;
        }
        case 6: {
            // Covers negative keys and keys above 127, which lie outside the MIDI range.
            const int16_t key = in.ConsumeIntegral<int16_t>();
            if (in.ConsumeBool())
                events.noteOn(time, key, hostileValue(in));
            else
                events.midi(time, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                            in.ConsumeIntegral<uint8_t>());
            break;
        }
        default: {
            // Any space, any type, any claimed size (at least a header), any payload.
            clap_event_header h{};
            h.time = time;
            h.space_id =
                in.ConsumeBool() ? CLAP_CORE_EVENT_SPACE_ID : in.ConsumeIntegral<uint16_t>();
            // Modulo 16 keeps to the low numbers where CLAP's core event types lie; a plain 16-bit
            // draw would rarely hit one.
            h.type = in.ConsumeIntegral<uint16_t>() % (in.ConsumeBool() ? 16 : 65535);
            h.flags = in.ConsumeIntegral<uint32_t>();
            std::vector<uint8_t> payload =
                in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 64));
            // ConsumeBytes returns fewer bytes than asked for when the input runs out, so the size
            // is taken from the payload itself and not from the drawn length.
            h.size = uint32_t(sizeof h + payload.size());
            // May claim more than is there: a 10-byte payload after the 16-byte header makes 26,
            // and the claim can then rise to 90.
            if (in.ConsumeBool()) h.size += in.ConsumeIntegralInRange(0, 64);
            events.addRaw(h, std::as_bytes(std::span(payload)));
            break;
        }
    }
}

// Owns the channel buffers of one block. The raw pointers it hands out stay valid while the
// vectors grow, because growing moves the unique_ptrs and not the arrays. They die with this
// object, so it must outlive the process call and the output check.
struct Audio {
    std::vector<std::unique_ptr<float[]>> owned;
    std::vector<std::unique_ptr<double[]>> owned64;
    float* channel(uint32_t frames) {
        // Exactly `frames` samples, so any access past the block is caught.
        owned.push_back(std::make_unique<float[]>(frames));
        return owned.back().get();
    }
    double* channel64(uint32_t frames) {
        owned64.push_back(std::make_unique<double[]>(frames));
        return owned64.back().get();
    }
};

// Fills an input channel; false when it holds a sample that is not audio.
bool fillInput(FuzzedDataProvider& in, float* x, uint32_t frames) {
    // 0 is silence, 1 noise, 2 short bursts over quiet noise, 3 and 4 noise of changing loudness.
    // Mode 4 also plants odd samples afterwards.
    const int mode = in.ConsumeIntegralInRange(0, 4);
    uint32_t seed = in.ConsumeIntegral<uint32_t>();
    // A generator stretches one 32-bit seed over the whole channel, so a long block does not use
    // up the fuzzer's input. The unsigned arithmetic wraps by definition, and the signed reading
    // divided by 2^31 lies between -1 and 1.
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed)) * (1.0f / 2147483648.0f);
    };
    for (uint32_t i = 0; i < frames; ++i) {
        switch (mode) {
            case 0:
                x[i] = 0.0f;
                break;
            case 1:
                x[i] = noise();
                break;
            case 2:
                // Samples 0 to 7, 2400 to 2407 and so on are at 0.9, so a block of up to 8 frames
                // is all burst.
                x[i] = (i % 2400) < 8 ? 0.9f : 0.01f * noise();
                break;
            default:
                // The factor is 0 to 6, so samples can go well past full scale.
                x[i] = noise() * float(seed % 7);
                break;
        }
    }
    // Without the test for zero frames, `frames - 1` would wrap and the index would land outside
    // the empty buffer.
    if (mode == 4 && frames > 0) {
        // The two samples at the limit and the denormal still count as audio; the first three
        // entries do not.
        constexpr float oddSamples[] = {std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        -kLoudest,
                                        kLoudest,
                                        std::numeric_limits<float>::denorm_min()};
        const int count = in.ConsumeIntegralInRange(1, 4);
        for (int k = 0; k < count; ++k)
            x[in.ConsumeIntegralInRange<uint32_t>(0, frames - 1)] =
                oddSamples[in.ConsumeIntegralInRange<size_t>(0, std::size(oddSamples) - 1)];
    }
    // Written as a negated `<=` because every comparison with not-a-number is false: `x >
    // kLoudest` would let it through as audio.
    for (uint32_t i = 0; i < frames; ++i)
        if (!(std::fabs(x[i]) <= kLoudest)) return false;
    return true;
}

// kLayouts must stay last, since the layout is drawn from 0 to kLayouts - 1. A layout that no
// condition below names, such as StereoSeparate, gets two channels each way in separate buffers.
enum Layout {
    StereoSeparate,
    StereoInPlace,
    HalfInPlace,
    MonoIn,
    MonoOut,
    NoInput,
    NoOutput,
    NoPorts,
    ThreeChannels,
    WithSidechain,
    NullChannelArray,
    NullChannel,
    ZeroChannels,
    kLayouts
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The order of the draws gives the input bytes their meaning. Adding, dropping or moving one
    // makes saved inputs run as different cases.
    FuzzedDataProvider in(data, size);
    dorvfuzz::FuzzPlugin dorv;
    constexpr double rates[] = {44100, 48000, 88200, 96000, 192000, 22050, 8000};
    auto rate = [&in, &rates] {
        return rates[in.ConsumeIntegralInRange<size_t>(0, std::size(rates) - 1)];
    };
    check(dorv.activate(rate(), kMaxFrames), "activate failed");

    // One plug-in instance lives through all the blocks, so what one block leaves in its memory
    // meets the next. The loop also ends once the input is used up, as further draws would return
    // fixed values; an empty input runs no block at all.
    const int blocks = in.ConsumeIntegralInRange(1, 8);
    for (int b = 0; b < blocks && in.remaining_bytes() > 0; ++b) {
        // Between blocks: flush, reset or a new activation, now and then.
        switch (in.ConsumeIntegralInRange(0, 15)) {
            case 0: {
                kithost::InputEventList flushIn;
                const int n = in.ConsumeIntegralInRange(0, 8);
                // With a block length of 0, event times are 0, up to 1000, or any 32-bit number.
                for (int k = 0; k < n; ++k) addEvent(in, flushIn, 0);
                kithost::OutputEventList flushOut;
                dorv.flush(flushIn.clap(), flushOut.clap());
                break;
            }
            case 1:
                dorv.reset();
                break;
            case 2:
                check(dorv.activate(rate(), kMaxFrames), "re-activation failed");
                break;
            default:
                break;
        }

        const uint32_t frames = in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
        const auto layout = Layout(in.ConsumeIntegralInRange<int>(0, kLayouts - 1));
        // Drawn separately, so a 32-bit input can meet a 64-bit output and the other way round.
        const bool wideIn = in.ConsumeBool(), wideOut = in.ConsumeBool();
        Audio audio;

        uint32_t inChannels = 2, outChannels = 2;
        if (layout == MonoIn) inChannels = 1;
        if (layout == MonoOut) outChannels = 1;
        if (layout == ThreeChannels) inChannels = outChannels = 3;
        if (layout == ZeroChannels) inChannels = 0;
        // Buffers for a missing side are still made; these two flags decide whether the process
        // call gets them.
        const bool hasInput = layout != NoInput && layout != NoPorts;
        const bool hasOutput = layout != NoOutput && layout != NoPorts;

        bool inputFinite = true;
        std::vector<float*> inPtrs(inChannels), outPtrs(outChannels), sidePtrs(1);
        for (auto& p : inPtrs) {
            p = audio.channel(frames);
            // The call stands left of `&&` so that it runs for every channel. The other way round,
            // the first odd channel would leave the later ones unfilled.
            inputFinite = fillInput(in, p, frames) && inputFinite;
        }
        sidePtrs[0] = audio.channel(frames);
        inputFinite = fillInput(in, sidePtrs[0], frames) && inputFinite;
        // A 64-bit input holds the same samples.
        std::vector<double*> in64(inChannels), out64(outChannels);
        // Runs after the fill, since it copies the finished samples. Float to double is exact, so
        // the verdict in inputFinite holds for the copy too.
        for (uint32_t c = 0; wideIn && c < inChannels; ++c) {
            in64[c] = audio.channel64(frames);
            std::copy_n(inPtrs[c], frames, in64[c]);
        }
        for (uint32_t c = 0; c < outChannels; ++c) {
            // Sharing a buffer needs the same sample width on both sides and an input channel with
            // that index. HalfInPlace shares the first channel and keeps the second separate.
            const bool inPlace = c < inChannels && hasInput && wideIn == wideOut &&
                                 (layout == StereoInPlace || (layout == HalfInPlace && c == 0));
            outPtrs[c] = inPlace && !wideOut ? inPtrs[c] : audio.channel(frames);
            out64[c] = !wideOut ? nullptr : inPlace ? in64[c] : audio.channel64(frames);
            // Unwritten output shows up as not-a-number.
            if (!inPlace) {
                std::fill_n(outPtrs[c], frames, std::numeric_limits<float>::quiet_NaN());
                if (wideOut)
                    std::fill_n(out64[c], frames, std::numeric_limits<double>::quiet_NaN());
            }
        }
        // Has to come after the 64-bit copy, which reads through inPtrs[1]. The array itself stays
        // valid and keeps its count of 2, with a null second entry.
        if (layout == NullChannel) {
            inPtrs[1] = nullptr;
            in64[1] = nullptr;
        }

        std::array<clap_audio_buffer, 2> inPorts{};
        // At most one of the two arrays is set. NullChannelArray sets neither, yet still announces
        // two channels.
        inPorts[0].data32 = layout == NullChannelArray || wideIn ? nullptr : inPtrs.data();
        inPorts[0].data64 = layout == NullChannelArray || !wideIn ? nullptr : in64.data();
        inPorts[0].channel_count = inChannels;
        // Drawn freely, so it may call a channel constant that is not.
        inPorts[0].constant_mask = in.ConsumeIntegral<uint64_t>();
        inPorts[1].data32 = sidePtrs.data();
        inPorts[1].channel_count = 1;
        clap_audio_buffer outPort{};
        outPort.data32 = wideOut ? nullptr : outPtrs.data();
        outPort.data64 = wideOut ? out64.data() : nullptr;
        outPort.channel_count = outChannels;

        kithost::InputEventList events;
        const int eventCount = in.ConsumeIntegralInRange(0, 48);
        for (int k = 0; k < eventCount; ++k) addEvent(in, events, frames);
        // Unsorted lists keep the order in which their times were drawn, which may run backwards.
        if (in.ConsumeBool()) events.sortByTime();
        kithost::OutputEventList out;
        if (in.ConsumeBool()) out.refuseEvery(in.ConsumeIntegralInRange<uint32_t>(1, 3));

        clap_event_transport transport{};
        const bool withTransport = in.ConsumeBool();
        if (withTransport) {
            // The header is well formed here; the hostile part is in the fields that follow.
            transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT,
                                0};
            transport.flags = in.ConsumeIntegral<uint32_t>();
            transport.song_pos_beats = in.ConsumeIntegral<int64_t>();
            transport.tempo = hostileValue(in);
            transport.bar_start = in.ConsumeIntegral<int64_t>();
            transport.tsig_num = in.ConsumeIntegral<uint16_t>();
            transport.tsig_denom = in.ConsumeIntegral<uint16_t>();
        }

        clap_process process{};
        // -1 is CLAP's way to say that no steady time is available.
        process.steady_time = -1;
        process.frames_count = frames;
        process.transport = withTransport ? &transport : nullptr;
        process.audio_inputs = hasInput ? inPorts.data() : nullptr;
        // The array holds two ports in every layout, but the count reveals the second one just for
        // WithSidechain.
        process.audio_inputs_count = hasInput ? (layout == WithSidechain ? 2 : 1) : 0;
        process.audio_outputs = hasOutput ? &outPort : nullptr;
        process.audio_outputs_count = hasOutput ? 1 : 0;
        process.in_events = events.clap();
        process.out_events = out.clap();

        check(dorv.process(process) != CLAP_PROCESS_ERROR, "process reported an error");
        // Comes before the early exit below, so parameters are checked after empty blocks and
        // after input that is not finite as well.
        dorv.checkValues();

        if (frames == 0) continue;
        // One isfinite test covers both failures, because a sample left unwritten still holds the
        // not-a-number put there before the call.
        if (hasOutput && inputFinite) {
            for (uint32_t c = 0; c < outChannels; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    check(std::isfinite(wideOut ? out64[c][i] : outPtrs[c][i]),
                          "output not finite (or not written) for finite input");
        }
    }
    return 0;
}
