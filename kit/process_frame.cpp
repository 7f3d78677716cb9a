// The host's process call: editor events out, notes in, the block cut at
// every parameter or transport event, and a pass-through when the port
// layout is not the stereo one the product expects.
#include "kit/denormals.h"
#include "kit/plugin.h"

#include <clap/events.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {
namespace {

// The timing processBlock sees, rebuilt for each process call and updated by transport events
// within it. Until one says otherwise it is stopped at beat 0, at 120 beats per minute in 4/4.
struct Transport {
    double tempo = 120.0;
    bool playing = false;
    double beat = 0.0;
    double barStart = 0.0;
    uint32_t time = 0;  // of the last transport event applied
    int32_t numerator = 4;
    int32_t denominator = 4;

    void apply(const clap_event_transport& t) {
        // Each group of fields is taken only when its flag says the host filled it in. A zero,
        // negative or non-finite tempo is skipped, because process computes the beat position from
        // it.
        if ((t.flags & CLAP_TRANSPORT_HAS_TEMPO) && t.tempo > 0 && std::isfinite(t.tempo))
            tempo = t.tempo;
        if (t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
            playing = (t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
            // CLAP sends beat times as fixed-point integers; dividing by the factor gives beats
            // with their fraction.
            beat = double(t.song_pos_beats) / double(CLAP_BEATTIME_FACTOR);
            barStart = double(t.bar_start) / double(CLAP_BEATTIME_FACTOR);
        }
        if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && t.tsig_denom != 0) {
            numerator = t.tsig_num;
            denominator = t.tsig_denom;
        }
    }
};

// Type numbers have a meaning only within their own event space, so this is asked before a type is
// compared.
bool isCore(const clap_event_header* e) {
    return e->space_id == CLAP_CORE_EVENT_SPACE_ID;
}

// Note and MIDI events never cut the block; everything else that is timed does.
bool cutsBlock(const clap_event_header* e) {
    // An event of another space cuts the block although applyEvent then ignores it; the audio is
    // merely split into shorter slices.
    if (!isCore(e)) return true;
    switch (e->type) {
        case CLAP_EVENT_PARAM_VALUE:
        case CLAP_EVENT_PARAM_MOD:
        case CLAP_EVENT_PARAM_GESTURE_BEGIN:
        case CLAP_EVENT_PARAM_GESTURE_END:
        case CLAP_EVENT_TRANSPORT:
            return true;
        default:
            return false;
    }
}

// The count is tested first, so ports[0] is not touched when there is no port. A port that offers
// only 64-bit buffers has a null data32 and fails here.
bool stereo(const clap_audio_buffer* ports, uint32_t count) {
    return count > 0 && ports[0].channel_count == 2 && ports[0].data32 != nullptr &&
           ports[0].data32[0] != nullptr && ports[0].data32[1] != nullptr;
}

}  // namespace

// Gathers the notes of the whole block before it is sliced; process then hands each slice its
// share through notes_.take. The list is cleared before the early return, so an effect does not
// keep old notes either.
void Plugin::collectNotes(const clap_process* process) {
    notes_.clear();
    if (kind_ == PluginKind::Effect || !process->in_events) return;
    const clap_input_events* in = process->in_events;
    const uint32_t count = in->size(in);
    // A note stamped at or past the end is moved to the last frame so that the final slice still
    // covers it: with 64 frames, time 70 becomes 63. The test for zero frames keeps the unsigned
    // subtraction from wrapping.
    const uint32_t last = process->frames_count > 0 ? process->frames_count - 1 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* e = in->get(in, i);
        if (!e || !isCore(e)) continue;
        NoteEvent note;
        if ((e->type == CLAP_EVENT_NOTE_ON || e->type == CLAP_EVENT_NOTE_OFF) &&
            e->size >= sizeof(clap_event_note)) {
            const auto* n = reinterpret_cast<const clap_event_note*>(e);
            // Port 0 and CLAP's wildcard -1 both pass; other ports are ignored.
            if (n->port_index > 0) continue;
            note.on = e->type == CLAP_EVENT_NOTE_ON;
            note.key = n->key;
            note.channel = n->channel;
            note.noteId = n->note_id;
            // std::clamp would let NaN through, since comparisons with it are false, so a
            // non-finite velocity becomes 0 first.
            note.velocity =
                float(std::clamp(std::isfinite(n->velocity) ? n->velocity : 0.0, 0.0, 1.0));
        } else if (e->type == CLAP_EVENT_MIDI && e->size >= sizeof(clap_event_midi)) {
            const auto* m = reinterpret_cast<const clap_event_midi*>(e);
            // The low four bits are the channel: 0x93 is status 0x90, a note-on, on channel 3.
            const uint8_t status = m->data[0] & 0xF0;
            if (m->port_index != 0 || (status != 0x80 && status != 0x90)) continue;
            // By MIDI convention a note-on with velocity 0 is a note-off, so 0x90 with key 60 and
            // velocity 0 gives on = false.
            note.on = status == 0x90 && (m->data[2] & 0x7F) > 0;
            note.key = int16_t(m->data[1] & 0x7F);
            note.channel = int16_t(m->data[0] & 0x0F);
            note.velocity = float(m->data[2] & 0x7F) / 127.0f;
            // MIDI notes carry no id; -1 is CLAP's value for an unspecified one.
            note.noteId = -1;
        } else {
            continue;
        }
        note.time = std::min(e->time, last);
        notes_.insert(note);
    }
}

clap_process_status Plugin::process(const clap_process* process) {
    ScopedNoDenormals noDenormals;
    flushToHost(process->out_events);

    const uint32_t frames = process->frames_count;
    // An instrument needs only a stereo output, an effect a stereo input as well. When this is
    // false the events below are still applied, so parameters stay current, but processBlock is
    // not called.
    const bool ready = stereo(process->audio_outputs, process->audio_outputs_count) &&
                       (kind_ == PluginKind::Instrument ||
                        stereo(process->audio_inputs, process->audio_inputs_count));
    collectNotes(process);

    float* outL = nullptr;
    float* outR = nullptr;
    const float* inL = nullptr;
    const float* inR = nullptr;
    if (ready) {
        outL = process->audio_outputs[0].data32[0];
        outR = process->audio_outputs[0].data32[1];
        if (kind_ == PluginKind::Instrument) {
            // An instrument has no main input, so its cleared output doubles as one: processBlock
            // gets valid input pointers that read as silence until it writes there.
            std::fill_n(outL, frames, 0.0f);
            std::fill_n(outR, frames, 0.0f);
            inL = outL;
            inR = outR;
        } else {
            inL = process->audio_inputs[0].data32[0];
            inR = process->audio_inputs[0].data32[1];
        }
    }

    const float* sideL = nullptr;
    const float* sideR = nullptr;
    if (kind_ != PluginKind::Instrument && hasSidechain() && process->audio_inputs_count >= 2 &&
        process->audio_inputs[1].channel_count >= 1 && process->audio_inputs[1].data32 &&
        process->audio_inputs[1].data32[0]) {
        const clap_audio_buffer& side = process->audio_inputs[1];
        sideL = side.data32[0];
        // A mono sidechain feeds both sides. Without a usable second input port both pointers stay
        // null, and the slices pass that on.
        sideR = side.channel_count >= 2 && side.data32[1] ? side.data32[1] : sideL;
    }

    Transport transport;
    if (process->transport) transport.apply(*process->transport);

    const clap_input_events* in = process->in_events;
    const uint32_t eventCount = in ? in->size(in) : 0;
    uint32_t next = 0;
    // Only parameter values and transport events change anything here; modulation and gestures cut
    // the block but have no effect in this function.
    auto applyEvent = [&](const clap_event_header* e) {
        if (!isCore(e)) return;
        if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value)) {
            const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
            setValue(v->param_id, v->value);
        } else if (e->type == CLAP_EVENT_TRANSPORT && e->size >= sizeof(clap_event_transport)) {
            transport.apply(*reinterpret_cast<const clap_event_transport*>(e));
            // The beat of a transport event holds at the event's own frame, so that frame is kept
            // as the origin for later slices. The host's transport for the whole block refers to
            // frame 0, the default.
            transport.time = e->time;
        }
    };

    uint32_t start = 0;
    // Each round applies the events due at start, then renders up to the next cutting event. With
    // 512 frames and a parameter change at 128, the slices are 0 to 128 and 128 to 512, and the
    // second one hears the new value.
    while (start < frames) {
        uint32_t end = frames;
        // next runs on across slices, so no event is applied twice. This relies on the host's list
        // being sorted by time, as CLAP requires.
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
            // The event is not consumed: the next round finds it due at its start. Its time is
            // later than start, so no slice is empty and the loop moves on.
            end = std::min(frames, e->time);
            break;
        }
        if (ready) {
            ProcessBlock block;
            block.inputL = inL + start;
            block.inputR = inR + start;
            block.outputL = outL + start;
            block.outputR = outR + start;
            block.frames = end - start;
            block.sidechainL = sideL ? sideL + start : nullptr;
            block.sidechainR = sideR ? sideR + start : nullptr;
            block.playing = transport.playing;
            block.tempo = transport.tempo;
            block.beat = transport.beat;
            // Moves the beat on from the last transport event to this slice. At 120 beats per
            // minute and 48000 Hz, a slice 24000 frames later starts one beat further.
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
    // Parameter values at or past the end of the block still count.
    for (; next < eventCount; ++next) {
        const clap_event_header* e = in->get(in, next);
        if (e && isCore(e) && e->type == CLAP_EVENT_PARAM_VALUE) applyEvent(e);
    }

    // CLAP lets a plug-in change its latency only around activation, hence the restart request.
    // The flag keeps later blocks from repeating it while it is set.
    if (latency() != reportedLatency_ && !restartRequested_ && host_) {
        restartRequested_ = true;
        host_->request_restart(host_);
    }

    if (!ready) passThrough(process);
    return CLAP_PROCESS_CONTINUE;
}

// Copies each input channel to the output channel of the same port and index, and writes silence
// where there is no such input, so no output buffer keeps stale data.
void Plugin::passThrough(const clap_process* process) {
    const uint32_t frames = process->frames_count;
    for (uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        const clap_audio_buffer& out = process->audio_outputs[port];
        if (!out.data32) continue;
        const clap_audio_buffer* inPort =
            port < process->audio_inputs_count ? &process->audio_inputs[port] : nullptr;
        for (uint32_t ch = 0; ch < out.channel_count; ++ch) {
            float* dst = out.data32[ch];
            if (!dst) continue;
            const float* src = inPort && inPort->data32 && ch < inPort->channel_count
                                   ? inPort->data32[ch]
                                   : nullptr;
            // A host may process in place, with src equal to dst, and then nothing needs copying;
            // memmove also copes with buffers that partly overlap.
            if (!src)
                std::fill_n(dst, frames, 0.0f);
            else if (src != dst)
                std::memmove(dst, src, frames * sizeof(float));
        }
    }
}

}  // namespace kit
