// No allocation in run: each block moves every control, and without a
// maximum block length from the host long blocks are split.
#include "lv2_fixture.h"
#include "support/allocation_count.h"

namespace lv2test {
namespace {

TEST(Lv2Allocation, NoneInRunWhileTheControlsMove) {
    constexpr uint32_t kMaxBlock = 256;
    Plugin p(world(), dorv(), kRate, 0);
    ASSERT_TRUE(p.ok());
    for (uint32_t port : {0u, 1u})
        for (size_t i = 0; i < p.audio(port).size(); ++i)
            p.audio(port)[i] = float((i * 37 + port * 11) % 200) / 100.0f - 1.0f;
    p.activate();
    p.run(kMaxBlock);  // the first block starts processing
    const char* symbols[] = {"amount",    "frequency",   "pinch", "direction",
                             "hits_only", "sensitivity", "mix",   "delta"};
    long total = 0;
    for (uint32_t frames = 1; frames <= Plugin::kBufferFrames; frames += 97) {
        for (uint32_t s = 0; s < std::size(symbols); ++s)
            p.control(symbols[s]) = float((frames + s * 13) % 101);
        Counting c;
        p.run(frames);
        total += calls;
    }
    p.deactivate();
    EXPECT_EQ(total, 0);
}

}  // namespace
}  // namespace lv2test
