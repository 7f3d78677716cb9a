// The plug-in's edits while the host's audio thread processes without a
// pause: every gesture reaches the handler whole, in order, on the main thread.
// And the host's controller values on their way the other way, and states
// saved and restored over them meanwhile.
#include "vst3/probe_fixture.h"

#include <atomic>
#include <chrono>

namespace {

using namespace vst3test;

TEST(Vst3Concurrency, EditsCrossFromTheAudioThreadWholeAndInOrder) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start(48000.0, 64));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> in(64, 0.1f), outL, outR;
        while (!done.load(std::memory_order_acquire)) {
            Owned<ParamChanges> changes(new ParamChanges);
            changes->add(vst3probe::kMode, 7, 1.0);
            probe->processStereo(in, in, outL, outR, changes.object);
        }
    });
    constexpr int kGestures = 300;
    for (int g = 0; g < kGestures; ++g) {
        probe.log->emit({{vst3probe::Emit::Begin, vst3probe::kGain},
                         {vst3probe::Emit::Value, vst3probe::kGain, 2.0 * g / kGestures},
                         {vst3probe::Emit::End, vst3probe::kGain}});
        if (g % 2)
            probe.loop->fire();
        else
            probe.queryValue();
    }
    // Let the audio thread take the last ones (however busy the machine),
    // then deliver them.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        {
            std::lock_guard lock(probe.log->mutex);
            if (probe.log->toEmit.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done.store(true, std::memory_order_release);
    audio.join();
    probe.queryValue();

    const auto calls = probe.handler->calls();
    ASSERT_EQ(calls.size(), size_t(3 * kGestures));
    for (int g = 0; g < kGestures; ++g) {
        EXPECT_EQ(calls[3 * g].kind, HandlerCall::Begin);
        EXPECT_EQ(calls[3 * g + 1].kind, HandlerCall::Perform);
        EXPECT_DOUBLE_EQ(calls[3 * g + 1].value, double(g) / kGestures);
        EXPECT_EQ(calls[3 * g + 2].kind, HandlerCall::End);
    }
    for (const HandlerCall& c : calls) ASSERT_EQ(c.thread, probe.mainThread);
}

// Values the host sets through the controller while the audio thread
// processes: each reads back as given at once, and the last one reaches the
// plug-in.
TEST(Vst3Concurrency, ControllerValuesCrossToTheAudioThread) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start(48000.0, 64));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> in(64, 0.1f), outL, outR;
        while (!done.load(std::memory_order_acquire)) probe->processStereo(in, in, outL, outR);
    });
    constexpr int kValues = 2000;
    auto& c = probe->ctrl();
    for (int i = 1; i <= kValues; ++i) {
        const double v = double(i) / kValues;
        ASSERT_EQ(c.set_parameter_normalised(probe->controller(), vst3probe::kGain, v), V3_OK);
        ASSERT_EQ(probe->value(vst3probe::kGain), v);
    }
    // The last value reaches the plug-in (however busy the machine).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < limit) {
        {
            std::lock_guard lock(probe.log->mutex);
            arrived = !probe.log->events.empty() && probe.log->events.back().value == 2.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(arrived);
}

// While the audio thread processes: a state saved after a value was set
// holds it, and a value set just before a restore never lands after it.
TEST(Vst3Concurrency, StatesSavedAndRestoredOverControllerValues) {
    Probe probe;
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->start(48000.0, 64));
    const std::vector<uint8_t> unity = probe->saveState();  // gain 1
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> in(64, 0.1f), outL, outR;
        while (!done.load(std::memory_order_acquire)) probe->processStereo(in, in, outL, outR);
    });
    auto& c = probe->ctrl();
    const auto gain = [&] {
        std::lock_guard lock(probe.log->mutex);
        return probe.log->gain;
    };
    for (int i = 1; i <= 100; ++i) {
        const double v = 0.25 + double(i) / 400.0;  // gain 0.5 to 1.0
        ASSERT_EQ(c.set_parameter_normalised(probe->controller(), vst3probe::kGain, v), V3_OK);
        const std::vector<uint8_t> saved = probe->saveState();
        EXPECT_EQ(std::string(saved.begin(), saved.end()).substr(0, 13),
                  "gain=" + std::to_string(2 * v).substr(0, 8))
            << i;
        ASSERT_EQ(c.set_parameter_normalised(probe->controller(), vst3probe::kGain, 0.9), V3_OK);
        ASSERT_EQ(probe->loadState(unity), V3_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(gain(), 1.0) << i;
    }
    done.store(true, std::memory_order_release);
    audio.join();
}

}  // namespace
