// 64-bit audio through dorv.clap: in place, apart, and with one side 32-bit,
// against the scalar model, which rounds only a float output.
#include "kit/plugin/denormals.h"
#include "support/dorv.h"
#include "tests/sound/reference_dorv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

namespace dorvtest {
namespace {

using vrm::testing::ReferenceDorv;

// Feeds the same seeded noise and hits to the plug-in through a host process call and to
// ReferenceDorv, then compares the two outputs byte for byte. Each layout starts a fresh plug-in
// and a fresh model. Both carry their state through a run of unequal blocks, so a difference in
// one block would spread into later ones. A parameter change reaches the plug-in as an event and
// the model as a write to param before that block runs.
struct Layout {
    const char* name;
    bool wideIn, wideOut, inPlace;
};

// Per sample of both channels, in whichever width the layout gives.
struct Channels {
    // Both widths are allocated whatever the layout, so choosing a width only means choosing which
    // pointers to pass.
    std::vector<float> f[2];
    std::vector<double> d[2];
    float* fp[2] = {};
    double* dp[2] = {};
    // fp and dp point into this object's own vectors; a member-wise copy would still point at the
    // source's buffers.
    Channels(const Channels&) = delete;
    Channels& operator=(const Channels&) = delete;
    explicit Channels(size_t frames) {
        for (int c = 0; c < 2; ++c) {
            f[c].assign(frames, 0.0f);
            d[c].assign(frames, 0.0);
            fp[c] = f[c].data();
            dp[c] = d[c].data();
        }
    }
};

TEST(DoubleAudio, EveryLayoutEqualsTheScalarModel) {
    const Layout layouts[] = {{"64-bit in place", true, true, true},
                              {"64-bit apart", true, true, false},
                              {"64-bit in, 32-bit out", true, false, false},
                              {"32-bit in, 64-bit out", false, true, false}};
    // The index in this list is the block number used in changes below. Sizes stay within the 1024
    // frames given to activate, and 256 and 257 sit on either side of the model's chunk length.
    const uint32_t sizes[] = {512, 1, 300, 700, 256, 257, 64, 1000, 3, 900, 512, 128, 640, 333};
    // (block, parameter, value): every branch of the blend, a glide, Up.
    const std::tuple<int, clap_id, double> changes[] = {
        {0, vrm::kAmount, 100},     {2, vrm::kMix, 40},        {4, vrm::kHitsOnly, 1},
        {5, vrm::kSensitivity, 80}, {7, vrm::kFrequency, 300}, {8, vrm::kDelta, 1},
        {10, vrm::kPinch, 90},      {11, vrm::kDirection, 1},  {12, vrm::kMix, 100},
        {13, vrm::kDelta, 0}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Dorv dorv;
        ASSERT_TRUE(dorv->activate(48000, 1, 1024));
        ASSERT_TRUE(dorv->startProcessing());
        auto model = std::make_unique<ReferenceDorv>();
        model->prepare(48000);

        // Seeding inside the layout loop gives each layout the same samples.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> noise(-0.05, 0.05);
        bool finerThanFloat = false;
        for (int b = 0; b < int(std::size(sizes)); ++b) {
            const uint32_t frames = sizes[b];
            kithost::InputEventList events;
            for (const auto& [block, id, v] : changes) {
                if (block != b) continue;
                // Time 0 makes the change count from the block's first sample, which matches the
                // model: it reads param once per block.
                events.paramValue(0, id, v);
                model->param[id] = v;
            }
            Channels in(frames), out(frames), expected(frames);
            for (int c = 0; c < 2; ++c) {
                for (uint32_t i = 0; i < frames; ++i) in.d[c][i] = noise(rng);
                if (b % 3 == 0) in.d[c][0] = 0.8;  // a hit
                // Converted after the hit is placed, so both widths carry it.
                for (uint32_t i = 0; i < frames; ++i) in.f[c][i] = float(in.d[c][i]);
            }
            kit::ProcessBlock block;
            block.frames = frames;
            // Only one width is set on each side, because the model chooses its path by which
            // 64-bit pointers are non-null.
            if (layout.wideIn)
                block.inputL64 = in.dp[0], block.inputR64 = in.dp[1];
            else
                block.inputL = in.fp[0], block.inputR = in.fp[1];
            if (layout.wideOut)
                block.outputL64 = expected.dp[0], block.outputR64 = expected.dp[1];
            else
                block.outputL = expected.fp[0], block.outputR = expected.fp[1];
            {
                // This guard ends before the plug-in is called, so it covers the model alone.
                kit::ScopedNoDenormals noDenormals;
                model->process(block);
            }

            // In place: the output buffers start as the input.
            if (layout.inPlace) {
                for (int c = 0; c < 2; ++c) out.f[c] = in.f[c], out.d[c] = in.d[c];
            }
            // In place, both buses use out; otherwise the input bus reads in and the result lands
            // in out.
            Channels& target = layout.inPlace ? out : in;
            kithost::AudioBus inBus, outBus;
            if (layout.wideIn)
                inBus.channels64 = target.dp;
            else
                inBus.channels = target.fp;
            if (layout.wideOut)
                outBus.channels64 = layout.inPlace ? target.dp : out.dp;
            else
                outBus.channels = out.fp;
            kithost::ProcessCall call;
            call.frames = frames;
            call.inputs = std::span(&inBus, 1);
            call.outputs = std::span(&outBus, 1);
            call.inEvents = &events;
            ASSERT_EQ(dorv->process(call), CLAP_PROCESS_CONTINUE);

            for (int c = 0; c < 2; ++c) {
                if (layout.wideOut) {
                    // Comparing bytes also tells 0.0 from -0.0, which == would accept as equal.
                    ASSERT_EQ(0, std::memcmp(out.d[c].data(), expected.d[c].data(),
                                             frames * sizeof(double)))
                        << "block " << b << " channel " << c;
                    // A value that changes on a round trip through float, as 0.1 does, needed more
                    // than float precision.
                    for (double y : out.d[c]) finerThanFloat |= double(float(y)) != y;
                } else {
                    ASSERT_EQ(0, std::memcmp(out.f[c].data(), expected.f[c].data(),
                                             frames * sizeof(float)))
                        << "block " << b << " channel " << c;
                }
            }
        }
        // A 64-bit output keeps the chain's precision.
        if (layout.wideOut) {
            // Judged over the whole run, since a single sample may happen to fit a float exactly.
            EXPECT_TRUE(finerThanFloat);
        }
    }
}

}  // namespace
}  // namespace dorvtest
