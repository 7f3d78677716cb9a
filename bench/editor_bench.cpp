// The editor's cost per frame with the stage animating: the built dorv.clap
// in our CLAP host, its editor embedded in an X window, quiet noise with a
// click every quarter second flowing through it between timer ticks (each
// click a sweep). The editor's own statistics line gives the time a frame
// takes from the start of drawing to the end of its buffer swap
// (ms_per_frame); the benchmark's time is one timer tick, with a frame on
// every tick or every second one (ticks_per_frame). Needs an X display (Xvfb
// with Mesa's llvmpipe for the software renderer's figures).
#include <benchmark/benchmark.h>

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <X11/Xlib.h>
#include <clap/ext/gui.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlock = 800;  // one 60 Hz frame of audio at 48 kHz

// What the editor writes to standard output while `f` runs.
template <class F>
std::string standardOutputOf(F&& f) {
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
    const int saved = dup(1);
    if (!capture || saved < 0) return f(), "";
    dup2(fileno(capture), 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(char(c));
    std::fclose(capture);
    return text;
}

void BM_EditorFrame(benchmark::State& state) {
    const uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return state.SkipWithError("no X display (set DISPLAY or run under Xvfb)");
    std::string error;
    auto library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
    if (!library) return state.SkipWithError(error.c_str());
    kithost::Host host;
    auto dorv = kithost::Instance::open(*library, host, "io.tvq.dorv", &error);
    if (!dorv || !dorv->activate(48000.0, 1, kBlock) || !dorv->startProcessing())
        return state.SkipWithError("the plug-in does not start");
    const clap_plugin_gui* gui = dorv->guiExt();
    if (!gui || !dorv->guiCreate(CLAP_WINDOW_API_X11, false))
        return state.SkipWithError("no X11 editor");
    gui->set_size(dorv->plugin(), width, height);
    const ::Window parent = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0,
                                                0, width, height, 0, 0, 0);
    XMapWindow(display.get(), parent);
    XSync(display.get(), False);
    clap_window window = {CLAP_WINDOW_API_X11, {}};
    window.x11 = parent;
    if (!gui->set_parent(dorv->plugin(), &window)) return state.SkipWithError("cannot embed");
    gui->show(dorv->plugin());

    std::minstd_rand random(7);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};
    int tick = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kBlock; ++i) left[i] = right[i] = noise(random);
        if (tick++ % 15 == 0) left[100] = right[100] = 0.8f;
        dorv->process(ins, outs, kBlock);
        dorv->fireTimers();
    }
    const std::string line = standardOutputOf([&] { dorv->guiDestroy(); });
    XDestroyWindow(display.get(), parent);
    int busiest = 0;
    unsigned divider = 0;
    double ms = 0.0;
    if (std::sscanf(line.c_str(),
                    "   frames: %d in the busiest second, a frame every %u tick(s), %lf ms",
                    &busiest, &divider, &ms) != 3)
        return state.SkipWithError("no statistics line");
    state.counters["ms_per_frame"] = ms;
    state.counters["ticks_per_frame"] = divider;
}

// The statistics line is printed only when KIT_SHOT is set.
const bool kStatistics = [] { return setenv("KIT_SHOT", "/dev/null", 0) == 0; }();

BENCHMARK(BM_EditorFrame)
    ->Args({1000, 600})
    ->Args({2000, 1200})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
