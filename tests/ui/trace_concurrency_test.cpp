// The stage's two traces read the effect's analysis rings on the editor
// thread (to tick, and to tell whether there is news) while the audio thread
// writes them. Run under ThreadSanitizer, this
// shows the two threads share the rings only through atomics.
#include "kit/plugin/denormals.h"
#include "kit/ui/stage/dispersion_trace.h"
#include "kit/ui/stage/spectrum_trace.h"
#include "vrm/dorv.h"
#include "vrm/layout_stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(TraceConcurrency, TracesTickWhileTheAudioThreadProcesses) {
    auto dorv = std::make_unique<vrm::Dorv>(nullptr);
    ASSERT_TRUE(dorv->activate(48000));
    kit::ui::SpectrumTrace spectrum(vrm::scopeSource(*dorv), [] { return nvgRGBA(0, 0, 0, 255); });
    kit::ui::DispersionTrace dispersion(
        vrm::hitSource(*dorv), [&](double hz) { return dorv->groupDelayMs(hz); },
        [] { return true; });

    // A click every 100 ms over a quiet tone, so both rings keep filling.
    constexpr uint32_t kBlock = 480;
    std::vector<float> input(48000), out(kBlock);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i % 4800 == 0 ? 0.8f : 0.0f) + 0.01f * float(std::sin(0.05 * double(i)));

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::thread audio([&] {
        kit::ScopedNoDenormals noDenormals;
        for (size_t at = 0; !stop.load(); at = (at + kBlock) % input.size()) {
            kit::ProcessBlock block;
            block.inputL = block.inputR = input.data() + at;
            block.outputL = block.outputR = out.data();
            block.frames = kBlock;
            dorv->processBlock(block);
            ++blocks;
        }
    });

    // Enough ticks for several hits to come round, whatever the speed.
    uint64_t swept = 0, busy = 0;
    for (int tick = 0; tick < 2000 && (tick < 100 || blocks.load() < 400); ++tick) {
        // As a frame does: whether there is news, then the step.
        busy += spectrum.busy() + dispersion.busy();
        spectrum.tick(0.016);
        dispersion.tick(0.016);
        for (const auto& s : dispersion.sweeps()) swept += s.active;
        std::this_thread::yield();
    }
    stop = true;
    audio.join();

    EXPECT_GT(spectrum.analyses(), 0u);
    EXPECT_GT(dispersion.consumed(), 0u);
    EXPECT_GT(swept, 0u);
    EXPECT_GT(busy, 0u);
}

}  // namespace
