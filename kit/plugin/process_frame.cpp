// The host's process call: editor events out, notes in, the block cut at
// every parameter or transport event, and a pass-through when the port
// layout is not the stereo one the product expects.
#include "kit/plugin/denormals.h"
#include "kit/plugin/plugin.h"

#include <clap/events.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kit {
namespace {

// Built afresh in each process call. A field whose flag is missing from a transport event keeps
// its earlier value, or the default when none came before. beat belongs to the sample at time,
// which stays 0 for the transport handed over with the block itself.
struct Transport {
    double tempo = 120.0;
    bool playing = false;
    double beat = 0.0;
    double barStart = 0.0;
    uint32_t time = 0;  // of the last transport event applied
    int32_t numerator = 4;
    int32_t denominator = 4;

    void apply(const clap_event_transport& t) {
        // Zero, negative and non-finite tempos are refused because the tempo later scales the beat
        // position.
        if ((t.flags & CLAP_TRANSPORT_HAS_TEMPO) && t.tempo > 0 && std::isfinite(t.tempo))
            tempo = t.tempo;
        // playing is taken together with the position, so the beat is only carried forward from a
        // position the host gave.
        if (t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
            playing = (t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
            // CLAP sends beats as fixed-point integers with 31 fractional bits: 3 << 30 becomes
            // 1.5 beats.
            beat = double(t.song_pos_beats) / double(CLAP_BEATTIME_FACTOR);
            barStart = double(t.bar_start) / double(CLAP_BEATTIME_FACTOR);
        }
        if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && t.tsig_denom != 0) {
            numerator = t.tsig_num;
            denominator = t.tsig_denom;
        }
    }
};

// Type numbers have meaning only within their space, so every reading of a core type comes after
// this test.
bool isCore(const clap_event_header* e) {
    return e->space_id == CLAP_CORE_EVENT_SPACE_ID;
}

// Note and MIDI events never cut the block; everything else that is timed does.
bool cutsBlock(const clap_event_header* e) {
    // An event from another space cuts the block although process ignores it; the cost is only a
    // shorter stretch.
    if (!isCore(e)) return true;
    switch (e->type) {
        case CLAP_EVENT_PARAM_VALUE:
        case CLAP_EVENT_PARAM_MOD:
        case CLAP_EVENT_PARAM_GESTURE_BEGIN:
        case CLAP_EVENT_PARAM_GESTURE_END:
        case CLAP_EVENT_TRANSPORT:
            return true;
        // Core types not listed above, note expressions among them, leave the block whole.
        default:
            return false;
    }
}

// The main port's two channels, as float or (when 64-bit audio is taken) as
// double; float wins when a host gives both. Not usable: both null.
struct StereoPort {
    // stereo sets both pointers of a pair or neither, so testing the first of each is enough.
    float* f[2] = {nullptr, nullptr};
    double* d[2] = {nullptr, nullptr};
    bool usable() const { return f[0] || d[0]; }
};

StereoPort stereo(const clap_audio_buffer* ports, uint32_t count, bool take64) {
    StereoPort s;
    // Only the first port counts, and mono or wider layouts come back unusable, which sends
    // process to passThrough.
    if (count == 0 || ports[0].channel_count != 2) return s;
    const clap_audio_buffer& p = ports[0];
    if (p.data32 && p.data32[0] && p.data32[1]) {
        s.f[0] = p.data32[0];
        s.f[1] = p.data32[1];
    } else if (take64 && p.data64 && p.data64[0] && p.data64[1]) {
        s.d[0] = p.data64[0];
        s.d[1] = p.data64[1];
    }
    return s;
}

// One output channel from one input channel of either sample size.
template <class Out, class In>
void copyChannel(Out* dst, const In* src, uint32_t frames) {
    if constexpr (std::is_same_v<Out, In>) {
        // In-place hosts hand the same memory for both sides, which needs no copy; memmove also
        // copes with buffers that partly overlap.
        if (src != dst) std::memmove(dst, src, frames * sizeof(Out));
    } else {
        for (uint32_t i = 0; i < frames; ++i) dst[i] = Out(src[i]);
    }
}

// Negative zero counts as zero and NaN does not. The scan stops at the first other sample, so it
// is cheap while there is sound. With zero frames it is true, which is why markSilence tests the
// frame count itself.
template <class T>
bool allZero(const T* samples, uint32_t frames) {
    return std::all_of(samples, samples + frames, [](T v) { return v == T(0); });
}

}  // namespace

// Gathers the notes of the whole host block once, before it is cut; process then takes out those
// of each stretch. The list is cleared even when nothing is collected, so no note of the previous
// block lingers.
void Plugin::collectNotes(const clap_process* process) {
    notes_.clear();
    if (kind_ == PluginKind::Effect || !process->in_events) return;
    const clap_input_events* in = process->in_events;
    const uint32_t count = in->size(in);
    const uint32_t last = process->frames_count > 0 ? process->frames_count - 1 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* e = in->get(in, i);
        if (!e || !isCore(e)) continue;
        NoteEvent note;
        if ((e->type == CLAP_EVENT_NOTE_ON || e->type == CLAP_EVENT_NOTE_OFF) &&
            e->size >= sizeof(clap_event_note)) {
            const auto* n = reinterpret_cast<const clap_event_note*>(e);
            // A negative port index is CLAP's wildcard and is accepted as the first port.
            if (n->port_index > 0) continue;
            note.on = e->type == CLAP_EVENT_NOTE_ON;
            note.key = n->key;
            note.channel = n->channel;
            note.noteId = n->note_id;
            // std::clamp would let NaN through, so anything non-finite becomes 0 first.
            note.velocity =
                float(std::clamp(std::isfinite(n->velocity) ? n->velocity : 0.0, 0.0, 1.0));
        } else if (e->type == CLAP_EVENT_MIDI && e->size >= sizeof(clap_event_midi)) {
            const auto* m = reinterpret_cast<const clap_event_midi*>(e);
            // The high four bits hold the message and the low four the channel: 0x93, 60, 127 is a
            // note-on for key 60 on channel 3 at velocity 1.0.
            const uint8_t status = m->data[0] & 0xF0;
            if (m->port_index != 0 || (status != 0x80 && status != 0x90)) continue;
            // By MIDI convention a note-on with velocity 0 is a note-off.
            note.on = status == 0x90 && (m->data[2] & 0x7F) > 0;
            note.key = int16_t(m->data[1] & 0x7F);
            note.channel = int16_t(m->data[0] & 0x0F);
            note.velocity = float(m->data[2] & 0x7F) / 127.0f;
            note.noteId = -1;
        } else {
            continue;
        }
        // A note past the end moves to the last sample, so that the last stretch still covers it:
        // in a block of 512 frames, time 600 becomes 511.
        note.time = std::min(e->time, last);
        notes_.insert(note);
    }
}

// The order matters: notes are collected and an instrument's output cleared before any stretch is
// rendered, events are applied before the stretch they start, and silence is marked only once the
// output is final.
clap_process_status Plugin::process(const clap_process* process) {
    ScopedNoDenormals noDenormals;
    inProcess_ = true;
    flushToHost(process->out_events);

    const uint32_t frames = process->frames_count;
    const bool instrument = kind_ == PluginKind::Instrument;
    const StereoPort output =
        stereo(process->audio_outputs, process->audio_outputs_count, takes64BitAudio);
    // An instrument gets its own output as input, so the input pointers are set for it too and,
    // after the clearing below, point at silence.
    const StereoPort input =
        instrument ? output
                   : stereo(process->audio_inputs, process->audio_inputs_count, takes64BitAudio);
    const bool ready = output.usable() && input.usable();
    collectNotes(process);

    if (ready && instrument) {
        for (int c = 0; c < 2; ++c) {
            if (output.f[c]) std::fill_n(output.f[c], frames, 0.0f);
            if (output.d[c]) std::fill_n(output.d[c], frames, 0.0);
        }
    }

    const float* sideL = nullptr;
    const float* sideR = nullptr;
    // The side-chain is the second input port and is taken only as float. A mono one feeds both
    // sides.
    if (kind_ != PluginKind::Instrument && hasSidechain() && process->audio_inputs_count >= 2 &&
        process->audio_inputs[1].channel_count >= 1 && process->audio_inputs[1].data32 &&
        process->audio_inputs[1].data32[0]) {
        const clap_audio_buffer& side = process->audio_inputs[1];
        sideL = side.data32[0];
        sideR = side.channel_count >= 2 && side.data32[1] ? side.data32[1] : sideL;
    }

    Transport transport;
    if (process->transport) transport.apply(*process->transport);

    const clap_input_events* in = process->in_events;
    const uint32_t eventCount = in ? in->size(in) : 0;
    // Shared by the loop below and the one after it, so that each event is passed once, in the
    // order of the host's list.
    uint32_t next = 0;
    uint32_t hostChanges = 0;
    auto applyEvent = [&](const clap_event_header* e) {
        if (!isCore(e)) return;
        if (e->type == CLAP_EVENT_PARAM_VALUE || e->type == CLAP_EVENT_PARAM_MOD ||
            e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END) {
            hostChanges += applyHostParamEvent(e);
        } else if (e->type == CLAP_EVENT_TRANSPORT && e->size >= sizeof(clap_event_transport)) {
            transport.apply(*reinterpret_cast<const clap_event_transport*>(e));
            transport.time = e->time;
        }
    };

    uint32_t start = 0;
    // Each pass renders one stretch. With 512 frames, parameter events at 0, 128 and 128 and a
    // note at 200, the first pass applies the event at 0 and renders 0 to 128; the second applies
    // both at 128, steps over the note and renders 128 to 512. Only an event later than start can
    // set end, so every pass moves forward. With zero frames no pass runs and all events fall to
    // the loop behind.
    while (start < frames) {
        uint32_t end = frames;
        for (; next < eventCount; ++next) {
            const clap_event_header* e = in->get(in, next);
            if (!e) continue;
            if (e->time <= start) {
                applyEvent(e);
                continue;
            }
            // A later note passes over, so a parameter change behind it still
            // cuts the block where it falls.
            if (!cutsBlock(e)) continue;
            end = std::min(frames, e->time);
            // Leaving without advancing next keeps this event for the following pass, where its
            // time equals start.
            break;
        }
        if (ready) {
            // A null pointer must stay null, since the product tells float from double by which
            // one is set.
            auto from = [start](auto* p) { return p ? p + start : nullptr; };
            ProcessBlock block;
            block.inputL = from(input.f[0]);
            block.inputR = from(input.f[1]);
            block.outputL = from(output.f[0]);
            block.outputR = from(output.f[1]);
            block.inputL64 = from(input.d[0]);
            block.inputR64 = from(input.d[1]);
            block.outputL64 = from(output.d[0]);
            block.outputR64 = from(output.d[1]);
            block.frames = end - start;
            block.sidechainL = sideL ? sideL + start : nullptr;
            block.sidechainR = sideR ? sideR + start : nullptr;
            block.playing = transport.playing;
            block.tempo = transport.tempo;
            block.beat = transport.beat;
            // While playing, the beat runs on from the last transport event: at 48000 Hz and 120
            // BPM, a stretch 24000 samples after it starts one beat later. When stopped it stands
            // still.
            if (transport.playing)
                block.beat += (double(start) - double(transport.time)) * transport.tempo /
                              (60.0 * sampleRate_);
            block.barStart = transport.barStart;
            block.timeSigNumerator = transport.numerator;
            block.timeSigDenominator = transport.denominator;
            block.notes = notes_.take(start, end);
            processBlock(block);
        }
        start = end;
    }
    // Parameter values and modulations at or past the end of the block still count.
    for (; next < eventCount; ++next) hostChanges += applyHostParamEvent(in->get(in, next));
    countHostChanges(hostChanges);

    // Checked after the events, as a parameter may have changed the latency. The flag keeps later
    // blocks from repeating the request.
    if (latency() != reportedLatency_ && !restartRequested_ && host_) {
        restartRequested_ = true;
        host_->request_restart(host_);
    }

    // The events above are applied in this case too, so parameters follow the host even when
    // processBlock is not called.
    if (!ready) passThrough(process);
    markSilence(process);
    inProcess_ = false;
    return CLAP_PROCESS_CONTINUE;
}

// Copies port by port and channel by channel, and fills an output channel that has no input with
// zeros: from mono to stereo, the left is copied and the right is silent.
void Plugin::passThrough(const clap_process* process) {
    const uint32_t frames = process->frames_count;
    for (uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        const clap_audio_buffer& out = process->audio_outputs[port];
        const clap_audio_buffer* inPort =
            port < process->audio_inputs_count ? &process->audio_inputs[port] : nullptr;
        for (uint32_t ch = 0; ch < out.channel_count; ++ch) {
            const bool hasInput = inPort && ch < inPort->channel_count;
            const float* src32 = hasInput && inPort->data32 ? inPort->data32[ch] : nullptr;
            const double* src64 = hasInput && inPort->data64 ? inPort->data64[ch] : nullptr;
            auto fill = [&](auto* dst) {
                if (!dst) return;
                if (src32)
                    copyChannel(dst, src32, frames);
                else if (src64)
                    copyChannel(dst, src64, frames);
                else
                    std::fill_n(dst, frames, 0);
            };
            // Only one sample size is written, float when the host gives both, in line with
            // stereo.
            if (out.data32)
                fill(out.data32[ch]);
            else if (out.data64)
                fill(out.data64[ch]);
        }
    }
}

// Sets one bit per silent channel, so that the host can skip work on it: a stereo port with only
// the left silent gets mask 1. A steady non-zero signal is not marked. The mask has 64 bits, so
// channels from 64 up are left out; shifting that far would be undefined.
void Plugin::markSilence(const clap_process* process) {
    const uint32_t frames = process->frames_count;
    for (uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        clap_audio_buffer& out = process->audio_outputs[port];
        uint64_t mask = 0;
        for (uint32_t ch = 0; ch < out.channel_count && ch < 64 && frames > 0; ++ch) {
            const float* s32 = out.data32 ? out.data32[ch] : nullptr;
            const double* s64 = !s32 && out.data64 ? out.data64[ch] : nullptr;
            if ((s32 && allZero(s32, frames)) || (s64 && allZero(s64, frames)))
                mask |= uint64_t(1) << ch;
        }
        out.constant_mask = mask;
    }
}

}  // namespace kit
