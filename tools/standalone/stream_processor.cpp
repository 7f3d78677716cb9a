/*
 * Runs the plug-in on the audio thread in pieces no longer than maxFrames, through buffers sized
 * once in the constructor. Each piece is filled from the loop or the live input, processed, and
 * copied to the device's channels. One atomic state passes the plug-in between threads: the main
 * thread asks for a pause, and the next run() stops processing and confirms it.
 */
#include "stream_processor.h"

#include "host/transport.h"

#include <algorithm>
#include <cstring>

namespace standalone {

namespace {
// Room for every event the plug-in may send in one call (its editor's queue).
constexpr uint32_t kOutputEvents = 1024;
}  // namespace

StreamProcessor::StreamProcessor(kithost::Instance& plugin, uint32_t maxFrames,
                                 std::vector<std::vector<float>> loop)
    : plugin_(plugin), maxFrames_(maxFrames), loop_(std::move(loop)) {
    for (auto& buffer : inputs_) buffer.assign(maxFrames, 0.0f);
    for (auto& buffer : outputs_) buffer.assign(maxFrames, 0.0f);
    // An empty sound would make the modulo in processPiece divide by zero, so it counts as no
    // loop.
    if (!loop_.empty() && loop_[0].empty()) loop_.clear();
    events_.reserve(kOutputEvents);
    kithost::Transport stopped;
    stopped.playing = false;
    transport_ = stopped.record();
}

void StreamProcessor::run(const float* const* in, uint32_t inChannels, float* const* out,
                          uint32_t outChannels, uint32_t frames) {
    const int state = state_.load(std::memory_order_acquire);
    if (state != kRunning) {
        if (state == kPauseRequested) {
            plugin_.stopProcessing();
            // Stored after stopProcessing() with release order, so once paused() returns true the
            // main thread knows that the stop is complete.
            state_.store(kPaused, std::memory_order_release);
        }
        for (uint32_t c = 0; c < outChannels; ++c) std::memset(out[c], 0, frames * sizeof(float));
        return;
    }
    // Covers the first block and the first one after resume(), as processing has to be started on
    // the audio thread.
    if (!plugin_.isProcessing()) plugin_.startProcessing();

    for (uint32_t done = 0; done < frames;) {
        // With maxFrames 256, a block of 1000 frames goes through as 256, 256, 256 and 232.
        const uint32_t n = processPiece(in, inChannels, done, std::min(frames - done, maxFrames_));
        for (uint32_t c = 0; c < outChannels; ++c) {
            if (c < 2)
                std::memcpy(out[c] + done, outputs_[c].data(), n * sizeof(float));
            else
                std::memset(out[c] + done, 0, n * sizeof(float));
        }
        done += n;
    }
}

uint32_t StreamProcessor::processPiece(const float* const* in, uint32_t inChannels, uint32_t offset,
                                       uint32_t frames) {
    for (uint32_t c = 0; c < 2; ++c) {
        float* to = inputs_[c].data();
        if (!loop_.empty()) {
            // A mono sound feeds both inputs, since the index is capped at the last channel.
            const std::vector<float>& sound = loop_[std::min<size_t>(c, loop_.size() - 1)];
            for (uint32_t i = 0; i < frames; ++i) to[i] = sound[(loopPosition_ + i) % sound.size()];
        } else if (inChannels > 0) {
            std::memcpy(to, in[std::min(c, inChannels - 1)] + offset, frames * sizeof(float));
        } else {
            std::memset(to, 0, frames * sizeof(float));
        }
    }
    // Advanced after both channels have read from the same position. In a sound of 1000 frames,
    // 256 frames from position 900 wrap round and leave it at 156.
    if (!loop_.empty()) loopPosition_ = (loopPosition_ + frames) % loop_[0].size();

    float* ins[] = {inputs_[0].data(), inputs_[1].data()};
    float* outs[] = {outputs_[0].data(), outputs_[1].data()};
    const kithost::AudioBus inBus{ins};
    const kithost::AudioBus outBus{outs};
    kithost::ProcessCall call;
    call.frames = frames;
    call.inputs = {&inBus, 1};
    call.outputs = {&outBus, 1};
    call.outEvents = &events_;
    call.transport = &transport_;
    events_.clear();
    // After an error the output buffers may hold anything, so this piece becomes silence.
    if (plugin_.process(call) == CLAP_PROCESS_ERROR)
        for (auto& buffer : outputs_) std::fill_n(buffer.begin(), frames, 0.0f);
    return frames;
}

}  // namespace standalone
