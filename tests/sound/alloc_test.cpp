// No allocation while processing: this program's own malloc family counts
// every call made while counting is on (support/allocation_count.h).
#include "sound/rig.h"
#include "support/allocation_count.h"

#include <gtest/gtest.h>

#include <random>

namespace dorvtest {
namespace {

constexpr double kMin[8] = {0, 20, 0, 0, 0, 0, 0, 0};
constexpr double kMax[8] = {100, 12000, 100, 1, 1, 100, 100, 1};

TEST(Allocation, InterposerSeesThePluginsAllocations) {
    // Creating an instance allocates inside the plug-in: the count must see it.
    long seen = 0;
    {
        Counting c;
        Dorv dorv;
        seen = calls;
    }
    EXPECT_GT(seen, 0);
}

TEST(Allocation, NoneWhileProcessingAnySettingAndBlockSize) {
    Rig rig({}, 48000, 4096);
    std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (size_t i = 0; i < inL.size(); ++i) inL[i] = u(rng), inR[i] = u(rng);
    rig.process(inL.data(), inR.data(), outL.data(), outR.data(), 64);  // the host's first-use

    // Every parameter at its ends and middle, as events inside the block.
    std::vector<kithost::InputEventList> settings;
    for (clap_id id = 0; id < 8; ++id) {
        for (double t : {0.0, 0.5, 1.0}) {
            kithost::InputEventList list;
            list.paramValue(0, id, kMin[id] + (kMax[id] - kMin[id]) * t);
            list.paramValue(0, 0, 100);
            settings.push_back(list);
        }
    }
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    // And 64-bit buffers, apart and in place.
    std::vector<double> wideL(inL.begin(), inL.end()), wideR(inR.begin(), inR.end());
    std::vector<double> wideOutL(4096), wideOutR(4096);
    double* wideIn[] = {wideL.data(), wideR.data()};
    double* wideOut[] = {wideOutL.data(), wideOutR.data()};
    rig.dorv->process(wideIn, wideOut, 64);  // the host's first use of 64-bit pointers
    kithost::OutputEventList sink;
    long total = 0;
    for (uint32_t frames = 1; frames <= 4096; ++frames) {
        const kithost::InputEventList& events = settings[frames % settings.size()];
        Counting c;
        rig.dorv->process(in, out, frames, &events, &sink);
        rig.dorv->process(wideIn, frames % 2 ? wideOut : wideIn, frames, &events, &sink);
        total += calls;
    }
    EXPECT_EQ(total, 0);
}

}  // namespace
}  // namespace dorvtest
