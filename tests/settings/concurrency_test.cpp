// The audio thread processes while the main thread loads states and presets,
// steps through the history, switches A/B and turns knobs from the editor.
// Run under ThreadSanitizer, this shows the two share only what they may.
#include "test_product.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace settingstest;

TEST(Concurrency, ProcessWhileTheMainThreadChangesEverything) {
    PresetFolder folder;
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    // The preset and the state text are made before the audio thread starts, since the rounds
    // below load both.
    ASSERT_TRUE(product.savePreset("Saved"));
    const std::string state = product.stateText();

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::atomic<uint64_t> events{0};
    // Until `stop` is set, this thread alone calls rig.process. Its event lists are local, so what
    // it shares with the main thread is the product, the rig, the host and the three atomics.
    std::thread audio([&] {
        kithost::Host::AudioThreadScope scope(host);
        kithost::OutputEventList out;
        kithost::InputEventList in;
        in.paramValue(0, kFrequency, 440);
        while (!stop.load()) {
            out.clear();
            rig.process(out, &in);
            events += out.size();
            ++blocks;
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Runs for two seconds and at least 50 rounds, whichever takes longer, so a slow sanitizer
    // build still visits each case several times.
    for (int round = 0; std::chrono::steady_clock::now() < end || round < 50; ++round) {
        product.beginChange();
        product.beginGesture(kAmount);
        // Five neighbouring values a round, wrapped to 0..99: round 3 sends 15 to 19, round 20
        // starts again at 0.
        for (int i = 0; i < 5; ++i) product.setFromEditor(kAmount, (round * 5 + i) % 100);
        product.endGesture(kAmount);
        product.finishChange();
        product.setFromText(kShape, round % 2 ? "Saw" : "Square");
        switch (round % 6) {
            case 0:
                ASSERT_TRUE(product.loadState(state));
                break;
            case 1:
                // This case sees rounds 1, 7, 13 and so on; modulo 12 they alternate between 1 and
                // 7, hence between the two presets.
                ASSERT_TRUE(product.loadPreset(round % 12 == 1 ? "Bright" : "Saved"));
                break;
            case 2:
                product.undo();
                break;
            case 3:
                product.redo();
                break;
            case 4:
                product.switchAB();
                break;
            case 5:
                product.dice();
                break;
        }
    }
    stop = true;
    audio.join();
    // Guards against an empty pass in which the audio thread never ran or never put out an event.
    EXPECT_GT(blocks.load(), 0u);
    EXPECT_GT(events.load(), 0u);
}

}  // namespace
