// Dorv through our CLAP host: one instance set up, activated and processing,
// rendering stereo signals in blocks with parameter events.
#pragma once

#include "support/dorv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace dorvtest {

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
};

using Settings = std::vector<std::pair<clap_id, double>>;

struct Rig {
    Dorv dorv;
    kithost::InputEventList pending;

    // The settings go in before activation, so the first sample already uses them.
    explicit Rig(const Settings& settings, double rate = 48000, uint32_t maxFrames = 4096) {
        kithost::InputEventList in;
        for (const auto& [id, v] : settings) in.paramValue(0, id, v);
        kithost::OutputEventList out;
        EXPECT_TRUE(dorv->flush(in, out));
        EXPECT_TRUE(dorv->activate(rate, 1, maxFrames));
        EXPECT_TRUE(dorv->startProcessing());
    }

    // A value event at the start of the next block.
    void set(clap_id id, double v) { pending.paramValue(0, id, v); }

    void process(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames) {
        float* in[] = {const_cast<float*>(inL), const_cast<float*>(inR)};
        float* out[] = {outL, outR};
        ASSERT_EQ(dorv->process(in, out, frames, &pending), CLAP_PROCESS_CONTINUE);
        pending.clear();
    }

    // Renders `in` out of place in blocks of `block` frames.
    Stereo render(const Stereo& in, uint32_t block = 512) {
        Stereo out(in.frames());
        for (size_t start = 0; start < in.frames(); start += block) {
            const uint32_t frames = uint32_t(std::min<size_t>(block, in.frames() - start));
            process(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                    out.right.data() + start, frames);
        }
        return out;
    }
};

}  // namespace dorvtest
