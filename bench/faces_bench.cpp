// What a host pays per block through each face of the built plug-in: the
// CLAP plug-in through our CLAP host, and the LV2 bundle through lilv (the
// adapter's control reading and event list on top of the same process call).
// Through CLAP: 64 or 16 sections on the AVX2 or AVX-512 kernel, with
// Amount, Frequency or Pinch moving every block, or none; through LV2: 64
// sections, Pinch moving or none. Counter "per_sample": time per stereo
// sample.
//
//   taskset -c 14 build/bench/dorv_faces_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
#include "host/event_list.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "tests/lv2/lilv_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

void perSample(benchmark::State& state) {
    state.counters["per_sample"] =
        benchmark::Counter(double(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: the chain kernel (2 AVX2, 3 AVX-512, chosen through
// DORV_CHAIN_KERNEL), the sections (Amount), and the control that moves
// every block between two values: none (0), Amount (1), Frequency (2) or
// Pinch (3).
void BM_ClapProcess(benchmark::State& state) {
    const int engine = int(state.range(0));
    const bool avx512 = engine == 3;
    if (!(avx512 ? __builtin_cpu_supports("avx512f") : __builtin_cpu_supports("avx2"))) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    setenv("DORV_CHAIN_KERNEL", avx512 ? "avx512" : "avx2", 1);
    const double amount = state.range(1) * 100.0 / 64.0;
    const int moving = int(state.range(2));
    std::string error;
    auto library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
    kithost::Host host;
    auto dorv = library ? kithost::Instance::open(*library, host, "io.tvq.dorv", &error) : nullptr;
    if (!dorv || !dorv->activate(kRate, 1, kBlock) || !dorv->startProcessing()) {
        state.SkipWithError(error.c_str());
        return;
    }
    unsetenv("DORV_CHAIN_KERNEL");
    std::vector<float> l(kBlock, 0.1f), r(kBlock, -0.1f), ol(kBlock), or_(kBlock);
    float* in[] = {l.data(), r.data()};
    float* out[] = {ol.data(), or_.data()};
    kithost::InputEventList start;
    start.paramValue(0, 0, amount);
    start.paramValue(0, 1, 1000);
    start.paramValue(0, 2, 50);
    dorv->process(in, out, kBlock, &start);
    // One section less and more, a tenth of an octave, ten points.
    const double values[4][2] = {{0, 0}, {amount, amount - 100.0 / 64.0}, {1000, 1072}, {45, 55}};
    kithost::InputEventList change[2];
    for (int k = 0; k < 2; ++k) change[k].paramValue(0, uint32_t(moving - 1), values[moving][k]);
    uint32_t block = 0;
    for (auto _ : state) {
        dorv->process(in, out, kBlock, moving ? &change[block++ & 1] : nullptr);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}

void BM_Lv2Run(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    lv2test::World world(DORV_LV2_BUNDLE);
    lv2test::Plugin dorv(world, world.plugin("https://tolvo.audio/dorv"), kRate, kBlock);
    if (!dorv.ok()) {
        state.SkipWithError("cannot instantiate the LV2 bundle");
        return;
    }
    for (uint32_t port : {0u, 1u}) dorv.audio(port).assign(dorv.audio(port).size(), 0.1f);
    dorv.control("amount") = 100;
    dorv.activate();
    dorv.run(kBlock);
    uint32_t block = 0;
    for (auto _ : state) {
        if (moving) dorv.control("pinch") = (block++ & 1) ? 60.0f : 40.0f;
        dorv.run(kBlock);
        benchmark::DoNotOptimize(dorv.audio(2).data());
    }
    dorv.deactivate();
    perSample(state);
}

void clapCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"engine", "sections", "moving"});
    for (int engine : {2, 3})
        for (int sections : {64, 16})
            for (int moving : {0, 1, 2, 3}) b->Args({engine, sections, moving});
}

BENCHMARK(BM_ClapProcess)->Apply(clapCases);
BENCHMARK(BM_Lv2Run)->ArgName("moving")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
