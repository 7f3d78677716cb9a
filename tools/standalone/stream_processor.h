// StreamProcessor: what the audio callback does, apart from the audio API. It
// starts the plug-in processing on the audio thread, feeds it the live input
// or a looped file, with the transport stopped, and hands its output on. It
// allocates, locks and calls the system nowhere in run().
//
// The main thread may take the plug-in away from the audio thread (pause(),
// then wait for paused()) to deactivate or restart it, and give it back with
// resume().
#pragma once

#include "host/event_list.h"
#include "host/instance.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace standalone {

class StreamProcessor {
  public:
    // `plugin` is active with at most `maxFrames` frames per process call.
    // With `loop` (planar: one vector per channel, all of one length) that
    // sound plays instead of the input, over and over.
    StreamProcessor(kithost::Instance& plugin, uint32_t maxFrames,
                    std::vector<std::vector<float>> loop = {});

    // Audio thread: `frames` frames from `in` (non-interleaved channels, may be
    // none) to `out`. Blocks longer than the plug-in's maximum go through in
    // pieces; channels the plug-in lacks are silent.
    void run(const float* const* in, uint32_t inChannels, float* const* out, uint32_t outChannels,
             uint32_t frames);

    // Main thread.
    void pause() { state_.store(kPauseRequested, std::memory_order_release); }
    bool paused() const { return state_.load(std::memory_order_acquire) == kPaused; }
    void resume() { state_.store(kRunning, std::memory_order_release); }

  private:
    enum : int { kRunning, kPauseRequested, kPaused };

    uint32_t processPiece(const float* const* in, uint32_t inChannels, uint32_t offset,
                          uint32_t frames);

    kithost::Instance& plugin_;
    uint32_t maxFrames_;
    std::vector<std::vector<float>> loop_;
    size_t loopPosition_ = 0;
    std::vector<float> inputs_[2];
    std::vector<float> outputs_[2];
    kithost::OutputEventList events_;
    clap_event_transport transport_;
    std::atomic<int> state_{kRunning};
};

}  // namespace standalone
