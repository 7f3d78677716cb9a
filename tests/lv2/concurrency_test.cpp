// The audio thread runs the plug-in with moving controls while the main
// thread saves its state, as LV2 allows (save may come alongside run): no
// data race (the ThreadSanitizer build runs this), and every saved state is
// whole.
#include "lv2_fixture.h"

#include <atomic>
#include <thread>

namespace lv2test {
namespace {

TEST(Lv2Concurrency, StateSavesWhileRunning) {
    Plugin p(world(), dorv(), kRate, 256);
    ASSERT_TRUE(p.ok());
    p.activate();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (uint32_t block = 0; !stop.load(); ++block) {
            p.control("amount") = float(block % 100);
            p.control("frequency") = float(100 + block % 5000);
            p.run(256);
        }
    });
    for (int i = 0; i < 200; ++i) {
        const auto text = p.saveText();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->rfind("kit-state 1\n", 0), 0u);
        EXPECT_FALSE(stateValue(*text, "delta").empty());
    }
    stop = true;
    audio.join();
    p.deactivate();
}

}  // namespace
}  // namespace lv2test
