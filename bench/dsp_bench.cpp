// Cost of Dorv's audio path per stereo sample at 48 kHz, for 0, 16 and 64
// sections, with steady or gliding coefficients and Hits Only off or on, on
// each chain kernel and on the plain scalar model (engine -1). Counters: the
// time per stereo sample ("per_sample", in seconds with an SI prefix: 30n is
// 30 ns) and the real-time factor ("realtime_x", seconds of audio per second).
// A table of the 64-section figures against the scalar model follows, then
// the cost of one tail estimate ("tail", per call), and the cost per
// instance of 64 instances taking turns ("instances").
//
//   taskset -c 14 build/bench/dorv_bench --benchmark_filter=sections:64
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//       --benchmark_enable_random_interleaving=true
#include "bench/ratio_report.h"
#include "kit/plugin/denormals.h"
#include "tests/sound/reference_dorv.h"
#include "vrm/allpass_tail.h"
#include "vrm/dorv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;

enum Engine { kReference = -1, kPortable = 0, kSse2 = 1, kAvx2 = 2, kAvx512 = 3 };

struct Input {
    std::vector<float> left, right;
    Input() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-0.25f, 0.25f);
        for (int i = 0; i < 48000; ++i) {
            left.push_back(u(rng));
            right.push_back(u(rng));
        }
    }
};

const Input& input() {
    static const Input in;
    return in;
}

// Arguments: engine, sections, gliding, Hits Only.
void process(benchmark::State& state) {
    const auto engine = Engine(state.range(0));
    const int sections = int(state.range(1));
    const bool gliding = state.range(2) != 0;
    const bool hitsOnly = state.range(3) != 0;

    auto dorv = std::make_unique<vrm::Dorv>(nullptr);
    auto reference = std::make_unique<vrm::testing::ReferenceDorv>();
    if (engine != kReference && !dorv->forceChainKernel(vrm::ChainKernelKind(engine))) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    auto set = [&](uint32_t id, double v) {
        dorv->setValue(id, v);
        reference->param[id] = dorv->value(id);
    };
    set(vrm::kAmount, sections * 100.0 / 64.0);
    set(vrm::kFrequency, 1000.0);
    set(vrm::kHitsOnly, hitsOnly ? 1 : 0);
    dorv->activate(kRate);
    reference->prepare(kRate);

    const Input& in = input();
    std::vector<float> outL(kBlock), outR(kBlock);
    kit::ProcessBlock block;
    block.frames = kBlock;
    block.outputL = outL.data();
    block.outputR = outR.data();
    size_t position = 0;
    uint64_t blocks = 0;
    kit::ScopedNoDenormals noDenormals;
    for (auto _ : state) {
        if (gliding) set(vrm::kFrequency, blocks % 2 ? 1000.0 : 1100.0);
        if (position + kBlock > in.left.size()) position = 0;
        block.inputL = in.left.data() + position;
        block.inputR = in.right.data() + position;
        position += kBlock;
        if (engine == kReference)
            reference->process(block);
        else
            dorv->processBlock(block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        ++blocks;
    }
    const double frames = double(blocks) * kBlock;
    state.counters["per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"engine", "sections", "glide", "hits"});
    for (int engine : {kReference, kSse2, kAvx2, kAvx512})
        for (int sections : {0, 16, 64})
            for (int glide : {0, 1})
                for (int hits : {0, 1}) b->Args({engine, sections, glide, hits});
}

// The least disturbed of the repetitions, which the table reports.
double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(process)->Apply(arguments)->ComputeStatistics("min", least);

// Many instances in one process on one core, as a host runs them: each of
// `instances` Dorvs (64 sections, the processor's best kernel) processes its
// own 256-frame block in turn. "per_sample": time per stereo sample of one
// instance; "bytes": the heap each instance holds once active.
void instances(benchmark::State& state) {
    constexpr uint32_t kFrames = 256;
    const int count = int(state.range(0));
    struct One {
        std::unique_ptr<vrm::Dorv> dorv;
        std::vector<float> outL, outR;
        kit::ProcessBlock block;
    };
    const Input& in = input();
#if defined(__GLIBC__)
    const size_t before = mallinfo2().uordblks;
#endif
    std::vector<One> all(count);
    for (int i = 0; i < count; ++i) {
        One& one = all[i];
        one.dorv = std::make_unique<vrm::Dorv>(nullptr);
        one.dorv->setValue(vrm::kAmount, 100.0);
        one.dorv->setValue(vrm::kFrequency, 1000.0);
        one.dorv->activate(kRate);
        one.outL.resize(kFrames);
        one.outR.resize(kFrames);
        one.block.frames = kFrames;
        one.block.outputL = one.outL.data();
        one.block.outputR = one.outR.data();
    }
#if defined(__GLIBC__)
    state.counters["bytes"] = double(mallinfo2().uordblks - before) / count;
#endif
    size_t position = 0;
    uint64_t blocks = 0;
    kit::ScopedNoDenormals noDenormals;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            // Each instance its own stretch of the input.
            const size_t at = (position + size_t(i) * 733) % (in.left.size() - kFrames);
            One& one = all[i];
            one.block.inputL = in.left.data() + at;
            one.block.inputR = in.right.data() + at;
            one.dorv->processBlock(one.block);
            benchmark::DoNotOptimize(one.outL.data());
        }
        benchmark::ClobberMemory();
        position += kFrames;
        ++blocks;
    }
    const double frames = double(blocks) * kFrames * count;
    state.counters["per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(instances)->ArgName("instances")->Arg(1)->Arg(64)->ComputeStatistics("min", least);

// The tail estimate the audio thread makes after each new design, for 1 to
// 64 sections.
void tail(benchmark::State& state) {
    vrm::AllpassDesign design;
    design.restart(kRate);
    design.designSections(int(state.range(0)), 1000.0, 0.5, 0);
    for (auto _ : state) benchmark::DoNotOptimize(vrm::chainTailSamples(design));
}
BENCHMARK(tail)->ArgName("sections")->Arg(1)->Arg(16)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(std::cout);
    benchmark::Shutdown();
    return 0;
}
