// The production audio path against the plain scalar model, bit for bit, on
// every chain kernel: glides, Hits Only, Mix and Delta changes, odd block
// sizes, sudden section-count changes and non-finite input.
#include "kit/plugin/denormals.h"
#include "tests/sound/reference_dorv.h"
#include "vrm/dorv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace vrm::testing {
namespace {

// Drives a Dorv with one forced chain kernel and a ReferenceDorv through the same settings, rate
// and blocks, and requires identical output bits. The kernel kind is the test parameter, so each
// TEST_P body runs once per kind. Both sides carry state from one block to the next, so parameter
// and rate changes must go through set() and activate(), which keep the two in step. A change made
// to one side alone would show up as a mismatch in run().
class ChainExactness : public ::testing::TestWithParam<ChainKernelKind> {
  protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so the pointers that are still null
        // are never used.
        if (!chainKernel(GetParam())) GTEST_SKIP() << "kernel not available on this processor";
        dorv = std::make_unique<Dorv>(nullptr);
        ASSERT_TRUE(dorv->forceChainKernel(GetParam()));
        reference = std::make_unique<ReferenceDorv>();
    }

    void set(uint32_t id, double v) {
        dorv->setValue(id, v);
        // Read back from dorv instead of copying v, so any adjustment setValue makes to the number
        // reaches both sides.
        reference->param[id] = dorv->value(id);
    }

    void activate(double rate) {
        dorv->activate(rate);
        reference->prepare(rate);
    }

    // Runs one block through both and expects the same bits everywhere.
    void run(const std::vector<float>& left, const std::vector<float>& right, bool playing,
             double beat) {
        const uint32_t frames = uint32_t(left.size());
        std::vector<float> outL(frames), outR(frames), refL(frames), refR(frames);
        kit::ProcessBlock block;
        block.inputL = left.data();
        block.inputR = right.data();
        block.frames = frames;
        block.playing = playing;
        block.tempo = 133.0;
        block.beat = beat;
        // Covers both process calls, so tails that decay into denormals are computed under one
        // floating-point mode.
        kit::ScopedNoDenormals noDenormals;
        block.outputL = outL.data();
        block.outputR = outR.data();
        dorv->processBlock(block);
        // Only the output pointers change between the two calls; the outputs are separate from the
        // inputs, so the reference reads the same samples.
        block.outputL = refL.data();
        block.outputR = refR.data();
        reference->process(block);
        // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while a NaN matches only a NaN
        // with the same bits. A failed ASSERT leaves run() alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(0, std::memcmp(outL.data(), refL.data(), frames * sizeof(float)))
            << "left differs in block " << blocks;
        ASSERT_EQ(0, std::memcmp(outR.data(), refR.data(), frames * sizeof(float)))
            << "right differs in block " << blocks;
        ASSERT_EQ(dorv->hitWritten, reference->hitWritten);
        ASSERT_EQ(dorv->scopeWritten, reference->scopeWritten);
        // Reached only when every check passed, so the number in a failure message is the
        // zero-based index of the failing block.
        ++blocks;
    }

    std::unique_ptr<Dorv> dorv;
    std::unique_ptr<ReferenceDorv> reference;
    int blocks = 0;
};

std::vector<float> noise(std::mt19937& rng, uint32_t frames, float level) {
    std::uniform_real_distribution<float> u(-level, level);
    std::vector<float> v(frames);
    for (float& x : v) x = u(rng);
    return v;
}

TEST_P(ChainExactness, RandomAutomationMatchesReference) {
    std::mt19937 rng(1234);
    activate(48000.0);
    std::uniform_int_distribution<uint32_t> size(1, 2600);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double beat = 0.0;
    for (int b = 0; b < 400; ++b) {
        // Every few blocks, change some parameters (glides restart mid-way).
        if (b % 3 == 0) {
            const uint32_t id = rng() % 8;
            // Frequency is drawn evenly in ratio from 20 to 12000: u = 0.5 gives 20 * sqrt(600),
            // about 490. The three switches get 0 or 1, the rest 0 to 100.
            const double v = id == kFrequency ? 20.0 * std::pow(600.0, u(rng))
                             : (id == kDirection || id == kHitsOnly || id == kDelta)
                                 ? double(rng() % 2)
                                 : 100.0 * u(rng);
            set(id, v);
        }
        const uint32_t frames = size(rng);
        std::vector<float> l = noise(rng, frames, 0.05f), r = noise(rng, frames, 0.05f);
        // At 0.9 the sample stands 18 times above the 0.05 noise peak. It lands in the left
        // channel only, in about a quarter of the blocks.
        if (rng() % 4 == 0) l[rng() % frames] = 0.9f;  // a hit
        ASSERT_NO_FATAL_FAILURE(run(l, r, b % 50 < 25, beat));
        // The 133 and 48000 must agree with the tempo in run() and the rate above: 2400 frames
        // advance the beat by about 0.111. It advances through the stopped stretches too.
        beat += frames * 133.0 / (60.0 * 48000.0);
    }
    static_assert(sizeof(SharedHitBucket) == sizeof(HitBucket));
    // run() compares only the write counters, so the ring contents are checked here, once, after
    // all blocks.
    EXPECT_EQ(0, std::memcmp(dorv->hitRing.data(), reference->hitRing.data(),
                             sizeof(HitBucket) * Dorv::kHitSlots));
    EXPECT_EQ(0, std::memcmp(dorv->scopeRing.data(), reference->scopeRing.data(),
                             sizeof(float) * Dorv::kScopeSize));
}

TEST_P(ChainExactness, EverySectionCountAndGlideMatchesReference) {
    std::mt19937 rng(99);
    activate(44100.0);
    set(kPinch, 70);
    set(kFrequency, 3000);
    // One section is 1.5625 percent, so n = 16 sets 25 and n = 64 sets 100. State is kept from one
    // n to the next.
    for (int n = 0; n <= 64; ++n) {
        // Amount for exactly n sections, then a short glide cut by odd blocks.
        set(kAmount, n * 100.0 / 64.0);
        // Lengths just below, at and just above 256, with tiny blocks around them, 1079 frames in
        // total for each n.
        for (uint32_t frames : {1u, 7u, 255u, 256u, 257u, 300u, 3u}) {
            ASSERT_NO_FATAL_FAILURE(
                run(noise(rng, frames, 0.5f), noise(rng, frames, 0.5f), false, 0.0));
        }
        set(kFrequency, n % 2 ? 2000 : 3000);
    }
}

TEST_P(ChainExactness, NonFiniteInputRecoversLikeReference) {
    std::mt19937 rng(5);
    activate(48000.0);
    set(kAmount, 100);
    set(kHitsOnly, 1);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float x : bad) {
        std::vector<float> l = noise(rng, 300, 0.3f), r = noise(rng, 300, 0.3f);
        // Clean samples come before and after the bad one, and the right channel stays finite. The
        // following clean block then shows whether the state left behind still matches the
        // reference.
        l[100] = x;
        ASSERT_NO_FATAL_FAILURE(run(l, r, false, 0.0));
        ASSERT_NO_FATAL_FAILURE(run(noise(rng, 64, 0.3f), noise(rng, 64, 0.3f), false, 0.0));
    }
}

// Null removes the variable. The environment belongs to the whole process, so a test that sets it
// has to clear it again.
void setKernelVariable(const char* value) {
#if defined(_WIN32)
    _putenv_s("DORV_CHAIN_KERNEL", value ? value : "");
#else
    if (value)
        setenv("DORV_CHAIN_KERNEL", value, 1);
    else
        unsetenv("DORV_CHAIN_KERNEL");
#endif
}

// DORV_CHAIN_KERNEL picks among the kernels this processor runs; any other
// value leaves the choice to the processor.
TEST(ChainKernelChoice, EnvironmentNamesAKernelTheProcessorRuns) {
    setKernelVariable(nullptr);
    // Read while the variable is unset, so this is the processor's own choice, the fallback for
    // the rows below.
    const ChainKernelKind best = bestChainKernel();
    const std::pair<const char*, ChainKernelKind> cases[] = {
        {"portable", ChainKernelKind::Portable},
        {"sse2", ChainKernelKind::Sse2},
        {"avx2", ChainKernelKind::Avx2},
        {"avx512", ChainKernelKind::Avx512},
        {"AVX2", best},
        {"", best},
        {"neon", best}};
    for (const auto& [name, kind] : cases) {
        setKernelVariable(name);
        // A kernel that this processor lacks is expected to fall back: without AVX-512, the
        // "avx512" row expects best. The loop relies on bestChainKernel() reading the variable at
        // each call.
        EXPECT_EQ(int(chainKernel(kind) ? kind : best), int(bestChainKernel())) << name;
    }
    setKernelVariable(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ChainExactness,
                         ::testing::Values(ChainKernelKind::Portable, ChainKernelKind::Sse2,
                                           ChainKernelKind::Avx2, ChainKernelKind::Avx512),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ChainKernelKind::Sse2:
                                     return std::string("Sse2");
                                 case ChainKernelKind::Avx2:
                                     return std::string("Avx2");
                                 case ChainKernelKind::Avx512:
                                     return std::string("Avx512");
                                 // Test names must be unique, so a new kind needs its own case;
                                 // otherwise it would also be called Portable and clash.
                                 default:
                                     return std::string("Portable");
                             }
                         });

}  // namespace
}  // namespace vrm::testing
