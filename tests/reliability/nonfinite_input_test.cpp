// Audio that is not finite, from a host that sends it, in every shape the
// process call allows: in place or not, in the middle of a block that a
// parameter change cuts in two, with Hits Only and Delta on or off. The very
// next block of finite input gives finite output again.
#include "support/dorv.h"

#include <clap/events.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

enum : clap_id { Amount = 0, HitsOnly = 4, Mix = 6, Delta = 7 };

bool finite(const std::vector<float>& v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

TEST(NonFiniteInput, NextFiniteBlockIsFinite) {
    constexpr uint32_t kFrames = 512;
    const float bads[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (float bad : bads)
        for (bool inPlace : {false, true})
            for (bool hitsOnly : {false, true})
                for (bool delta : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "bad " << bad << " in place " << inPlace << " hits only "
                                 << hitsOnly << " delta " << delta);
                    dorvtest::Dorv dorv;
                    ASSERT_TRUE(dorv->activate(48000, 1, kFrames));
                    ASSERT_TRUE(dorv->startProcessing());
                    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
                    auto fill = [&](uint32_t block) {
                        for (uint32_t i = 0; i < kFrames; ++i) {
                            inL[i] = 0.5f * std::sin(0.01f * float(block * kFrames + i));
                            inR[i] = i % 300 == 0 ? 0.9f : -inL[i];
                        }
                    };
                    auto process = [&](const kithost::InputEventList* events) {
                        float* in[] = {inL.data(), inR.data()};
                        float* outs[] = {outL.data(), outR.data()};
                        ASSERT_EQ(dorv->process(in, inPlace ? in : outs, kFrames, events),
                                  CLAP_PROCESS_CONTINUE);
                        if (inPlace) outL = inL, outR = inR;
                    };

                    kithost::InputEventList events;
                    events.paramValue(0, Amount, 100);
                    events.paramValue(0, HitsOnly, hitsOnly);
                    events.paramValue(0, Delta, delta);
                    events.paramValue(0, Mix, 70);
                    fill(0);
                    process(&events);

                    // The bad samples come after a change that cuts the block.
                    events.clear();
                    events.paramValue(200, Amount, 80);
                    fill(1);
                    inL[300] = bad;
                    inR[301] = bad;
                    process(&events);

                    for (uint32_t block = 2; block < 12; ++block) {
                        fill(block);
                        process(nullptr);
                        ASSERT_TRUE(finite(outL) && finite(outR)) << "block " << block;
                    }
                }
}

}  // namespace
