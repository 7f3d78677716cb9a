// IAudioProcessor: set-up, bus arrangements and the process call.
#include "guarded.h"
#include "adapters/vst3/component.h"
#include "adapters/vst3/component_faces.h"
#include "adapters/vst3/transport.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kit::vst3 {
namespace {

using faces::queryInterface;
using faces::ref;
using faces::self;
using faces::unref;

// The V3_API functions from here on fill the table below: s is the interface pointer the host
// calls through, self finds the Component behind it, and the work is done there.
v3_result V3_API setBusArrangements(void* s, v3_speaker_arrangement* inputs, int32_t inputCount,
                                    v3_speaker_arrangement* outputs, int32_t outputCount) {
    return self(s)->setBusArrangements(inputs, inputCount, outputs, outputCount);
}
v3_result V3_API getBusArrangement(void* s, int32_t direction, int32_t index,
                                   v3_speaker_arrangement* out) {
    return self(s)->busArrangement(direction, index, out);
}
v3_result V3_API canProcessSampleSize(void* s, int32_t size) {
    return self(s)->canProcess(size) ? V3_OK : V3_FALSE;
}
uint32_t V3_API getLatencySamples(void* s) {
    return self(s)->latencySamples();
}
v3_result V3_API setupProcessing(void* s, v3_process_setup* setup) {
    return self(s)->setupProcessing(setup);
}
v3_result V3_API setProcessing(void* s, v3_bool state) {
    return self(s)->setProcessing(state != 0);
}
v3_result V3_API process(void* s, v3_process_data* data) {
    return self(s)->process(data);
}
uint32_t V3_API getTailSamples(void* s) {
    return self(s)->tailSamples();
}

// The speaker arrangement of a port with `channels` channels.
v3_speaker_arrangement arrangementFor(uint32_t channels) {
    // Mono has a speaker bit of its own; the formula below would give 1, which is the left speaker
    // alone.
    if (channels == 1) return V3_SPEAKER_M;
    // Shifting a 64-bit value by 64 or more is undefined, so these counts take all bits set.
    if (channels >= 64) return ~v3_speaker_arrangement(0);
    // Sets one bit per channel from the lowest up: two channels give (1 << 2) - 1 = 3, left and
    // right, and six give 63.
    return (v3_speaker_arrangement(1) << channels) - 1;
}

// Writes silence for the blocks the plug-in does not render, so the host never plays what its
// buffers held before. Channels without a buffer are skipped.
void clearOutputs(const v3_process_data& d) {
    if (!d.outputs) return;
    for (int32_t b = 0; b < d.num_output_buses; ++b) {
        v3_audio_bus_buffers& bus = d.outputs[b];
        for (int32_t c = 0; c < bus.num_channels; ++c) {
            if (d.symbolic_sample_size == V3_SAMPLE_64 && bus.channel_buffers_64 &&
                bus.channel_buffers_64[c])
                std::fill_n(bus.channel_buffers_64[c], d.nframes, 0.0);
            else if (d.symbolic_sample_size == V3_SAMPLE_32 && bus.channel_buffers_32 &&
                     bus.channel_buffers_32[c])
                std::fill_n(bus.channel_buffers_32[c], d.nframes, 0.0f);
        }
        bus.channel_silence_bitset = 0;
    }
}

// Hands the host's buses to CLAP; returns how many there are.
uint32_t clapBuses(const v3_audio_bus_buffers* buses, int32_t count, bool wide,
                   std::vector<clap_audio_buffer>& out, bool isInput) {
    // Limited to the size of out, which is filled in place and never grown, so this does not
    // allocate on the audio thread. A null list or a negative count gives 0.
    const uint32_t n = buses ? std::min<uint32_t>(uint32_t(std::max(count, 0)), out.size()) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const v3_audio_bus_buffers& bus = buses[i];
        // Exactly one sample width is passed on; the other pointer is null, and silentChannels
        // relies on that to pick the right one.
        out[i].data32 = wide ? nullptr : bus.channel_buffers_32;
        out[i].data64 = wide ? bus.channel_buffers_64 : nullptr;
        const bool present =
            wide ? bus.channel_buffers_64 != nullptr : bus.channel_buffers_32 != nullptr;
        // A bus without buffers of this width is passed with no channels, so the plug-in has no
        // null channel list to index.
        out[i].channel_count = present ? uint32_t(std::max(bus.num_channels, 0)) : 0;
        out[i].latency = 0;
        // A silent input channel is all zeros: constant.
        out[i].constant_mask = isInput ? bus.channel_silence_bitset : 0;
    }
    return n;
}

// VST3 calls a channel silent when it is all zeros; CLAP's constant mask
// also marks a channel that holds one other value throughout.
uint64_t silentChannels(const clap_audio_buffer& b) {
    uint64_t silent = 0;
    // The mask has 64 bits, so channels beyond that cannot be reported.
    for (uint32_t c = 0; c < b.channel_count && c < 64; ++c) {
        if (!(b.constant_mask & (uint64_t(1) << c))) continue;
        // The mask already says the channel holds one value throughout, so its first sample
        // decides. With mask 3, channel 0 at 0.0 and channel 1 at 0.5, the result is 1.
        const bool zero = b.data64 ? b.data64[c] && b.data64[c][0] == 0.0
                                   : b.data32 && b.data32[c] && b.data32[c][0] == 0.0f;
        if (zero) silent |= uint64_t(1) << c;
    }
    return silent;
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern, which lets other
// files use this table. The entries are in the order of the interface's functions and must stay
// so.
extern const v3_audio_processor_cpp kProcessorTable = {
    {kit::guarded<faces::queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<setBusArrangements, V3_INTERNAL_ERR>,
     kit::guarded<getBusArrangement, V3_INTERNAL_ERR>,
     kit::guarded<canProcessSampleSize, V3_INTERNAL_ERR>, kit::guarded<getLatencySamples>,
     kit::guarded<setupProcessing, V3_INTERNAL_ERR>, kit::guarded<setProcessing, V3_INTERNAL_ERR>,
     kit::guarded<process, V3_INTERNAL_ERR>, kit::guarded<getTailSamples>},
};

v3_result Component::setBusArrangements(const v3_speaker_arrangement* inputs, int32_t inputCount,
                                        const v3_speaker_arrangement* outputs,
                                        int32_t outputCount) {
    // The plug-in's ports are fixed here: the host's proposal is compared with them and never
    // stored. A stereo port accepts 3 and nothing else; on V3_FALSE the host can ask
    // busArrangement for what is there.
    if (inputCount != int32_t(inPorts_.size()) || outputCount != int32_t(outPorts_.size()))
        return V3_FALSE;
    for (int32_t i = 0; i < inputCount; ++i)
        if (!inputs || inputs[i] != arrangementFor(inPorts_[size_t(i)].channel_count))
            return V3_FALSE;
    for (int32_t i = 0; i < outputCount; ++i)
        if (!outputs || outputs[i] != arrangementFor(outPorts_[size_t(i)].channel_count))
            return V3_FALSE;
    return V3_OK;
}

v3_result Component::busArrangement(int32_t direction, int32_t index,
                                    v3_speaker_arrangement* out) const {
    // Any direction other than V3_INPUT is read as output.
    const auto& list = direction == V3_INPUT ? inPorts_ : outPorts_;
    if (!out || index < 0 || size_t(index) >= list.size()) return V3_INVALID_ARG;
    *out = arrangementFor(list[size_t(index)].channel_count);
    return V3_OK;
}

bool Component::canProcess(int32_t sampleSize) const {
    if (sampleSize == V3_SAMPLE_32) return true;
    // Without ports the loop below would find nothing to object to and answer true, so that case
    // is refused first.
    if (sampleSize != V3_SAMPLE_64 || (inPorts_.empty() && outPorts_.empty())) return false;
    for (const auto* list : {&inPorts_, &outPorts_})
        for (const clap_audio_port_info& port : *list)
            if (!(port.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS)) return false;
    return true;
}

v3_result Component::setupProcessing(const v3_process_setup* setup) {
    if (!setup || !canProcess(setup->symbolic_sample_size)) return V3_FALSE;
    // A rate or block size that is not positive leaves the earlier value in place.
    if (setup->sample_rate > 0.0) sampleRate_ = setup->sample_rate;
    if (setup->max_block_size > 0) maxFrames_ = uint32_t(setup->max_block_size);
    offline_ = setup->process_mode == V3_OFFLINE;
    return V3_OK;
}

v3_result Component::setProcessing(bool state) {
    // Just records the host's wish. CLAP wants start_processing and stop_processing on the audio
    // thread, so processHeld acts on it there.
    processingWanted_.store(state, std::memory_order_release);
    return V3_OK;
}

// CLAP processing starts with the first block of audio after activation and
// stops at deactivation, or at the first call without audio after the host
// switched processing off.
v3_result Component::process(v3_process_data* d) {
    if (!d || !active_.load(std::memory_order_acquire)) return V3_NOT_INITIALIZED;
    if (!canProcess(d->symbolic_sample_size)) return V3_INVALID_ARG;
    // Works as a lock that is tried but never waited for: if the flag was already set, someone
    // else holds the audio side, and the block is answered with silence rather than blocking the
    // audio thread.
    if (audioSide_.exchange(true, std::memory_order_acquire)) {
        clearOutputs(*d);
        return V3_OK;
    }
    const v3_result result = processHeld(d);
    // processHeld has several returns, so the flag is released here, once for all of them.
    audioSide_.store(false, std::memory_order_release);
    return result;
}

v3_result Component::processHeld(v3_process_data* d) {
    const bool wide = d->symbolic_sample_size == V3_SAMPLE_64;
    const uint32_t frames = d->nframes > 0 ? uint32_t(d->nframes) : 0;
    // The controller's values first, so the host's own points of this block
    // come after them.
    inputEvents_.clear();
    // These values go in at time 0 and fill keeps arrival order among equal times, so a host point
    // at offset 0 for the same parameter comes later and wins.
    controllerValues_.take(
        [this](size_t index, double plain) { inputEvents_.add(*params_.at(index), plain); });
    inputEvents_.fill(d->input_params, params_, frames);

    if (frames == 0 || d->num_output_buses <= 0 || !d->outputs) {
        // The stop that setProcessing asked for happens here, before the flush.
        if (started_ && !processingWanted_.load(std::memory_order_acquire)) {
            plugin_->stop_processing(plugin_);
            started_ = false;
        }
        // With no audio to render, parameter changes still reach the plug-in through flush.
        if (paramsExt_) paramsExt_->flush(plugin_, inputEvents_.list(), audioOut_.clap());
        controllerValues_.taken();
        return V3_OK;
    }
    // A failed start is tried again on the next block with audio; until one succeeds, the output
    // is silence.
    if (!started_) started_ = plugin_->start_processing(plugin_);
    if (!started_) {
        clearOutputs(*d);
        return V3_OK;
    }

    clap_process p{};
    p.steady_time = steadyTime_;
    p.frames_count = frames;
    // Without a host context the transport pointer stays null, so the plug-in is not shown the
    // transport of an earlier block.
    if (d->ctx) {
        transportFrom(*d->ctx, sampleRate_, &transport_);
        p.transport = &transport_;
    }
    // The pointer can be taken before clapBuses runs because that call writes into the vector
    // without resizing it.
    p.audio_inputs = inBuffers_.data();
    p.audio_inputs_count = clapBuses(d->inputs, d->num_input_buses, wide, inBuffers_, true);
    p.audio_outputs = outBuffers_.data();
    p.audio_outputs_count = clapBuses(d->outputs, d->num_output_buses, wide, outBuffers_, false);
    p.in_events = inputEvents_.list();
    p.out_events = audioOut_.clap();
    plugin_->process(plugin_, &p);
    // Called once the plug-in has had the events; the return after a failed start skips it.
    controllerValues_.taken();
    // Runs over the host's own count, which may exceed the buses handed on. With three host buses
    // and two buffers, the third is marked 0, not silent.
    for (int32_t b = 0; b < d->num_output_buses; ++b)
        d->outputs[b].channel_silence_bitset =
            uint32_t(b) < p.audio_outputs_count ? silentChannels(outBuffers_[size_t(b)]) : 0;
    // Advances by rendered frames only, so flushes and silent blocks leave the plug-in's steady
    // time unchanged.
    steadyTime_ += frames;
    return V3_OK;
}

uint32_t Component::tailSamples() const {
    if (!plugin_ || !tail_) return 0;
    const uint32_t tail = tail_->get(plugin_);
    // CLAP counts a tail of INT32_MAX or more as endless: 48000 passes unchanged, while 2147483647
    // becomes UINT32_MAX.
    return tail >= uint32_t(INT32_MAX) ? UINT32_MAX : tail;  // UINT32_MAX: an endless tail
}

}  // namespace kit::vst3
