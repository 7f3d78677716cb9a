// What a host pays per block through each face of the built plug-in: the
// CLAP plug-in through our CLAP host, and the LV2 bundle through lilv (the
// adapter's control reading and event list on top of the same process call).
// Amount at 100 % (64 sections), a changing control every block or none;
// counter "per_sample": time per stereo sample.
//
//   build/bench/dorv_faces_bench --benchmark_min_time=0.5
#include "host/event_list.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "tests/lv2/lilv_host.h"

#include <benchmark/benchmark.h>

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

void BM_ClapProcess(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    std::string error;
    auto library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
    kithost::Host host;
    auto dorv = library ? kithost::Instance::open(*library, host, "io.tvq.dorv", &error) : nullptr;
    if (!dorv || !dorv->activate(kRate, 1, kBlock) || !dorv->startProcessing()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> l(kBlock, 0.1f), r(kBlock, -0.1f), ol(kBlock), or_(kBlock);
    float* in[] = {l.data(), r.data()};
    float* out[] = {ol.data(), or_.data()};
    kithost::InputEventList amount;
    amount.paramValue(0, 0, 100);
    dorv->process(in, out, kBlock, &amount);
    kithost::InputEventList pinch[2];
    pinch[0].paramValue(0, 2, 40);
    pinch[1].paramValue(0, 2, 60);
    uint32_t block = 0;
    for (auto _ : state) {
        dorv->process(in, out, kBlock, moving ? &pinch[block++ & 1] : nullptr);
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

BENCHMARK(BM_ClapProcess)->ArgName("moving")->Arg(0)->Arg(1);
BENCHMARK(BM_Lv2Run)->ArgName("moving")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
