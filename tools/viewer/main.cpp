// dorv-view: opens a CLAP plug-in's editor in a top-level X11 window of its
// own, through our CLAP host. It ticks the plug-in's timers every 16 ms and
// processes silence so the editor sees a running plug-in.
//
//   dorv-view [--plugin PATH.clap] [--id PLUGIN_ID] [--size WxH]
//             [--shot FILE.png [--frames N]] [--seconds S]
//
// --shot draws N frames (default 30) with frame capture on and keeps the last
// as FILE.png, then exits. --seconds closes the window after S seconds. With
// KIT_SHOT set, the plug-in prints its frame statistics when the editor closes.
#include "editor_window.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string plugin = DORV_CLAP_PATH;
    std::string id = "io.tvq.dorv";
    uint32_t width = 0, height = 0;
    std::string shot;
    int frames = 30;
    double seconds = 0;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--plugin" && more) {
            o->plugin = argv[++i];
        } else if (a == "--id" && more) {
            o->id = argv[++i];
        } else if (a == "--size" && more) {
            if (std::sscanf(argv[++i], "%ux%u", &o->width, &o->height) != 2) return false;
        } else if (a == "--shot" && more) {
            o->shot = argv[++i];
        } else if (a == "--frames" && more) {
            o->frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seconds" && more) {
            o->seconds = std::atof(argv[++i]);
        } else {
            return false;
        }
    }
    return true;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "dorv-view: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: dorv-view [--plugin PATH.clap] [--id ID] [--size WxH] "
                     "[--shot FILE.png [--frames N]] [--seconds S]\n");
        return 2;
    }
    std::filesystem::path captureDir;
    if (!options.shot.empty()) {
        char pattern[] = "/tmp/dorv-view-XXXXXX";
        if (!mkdtemp(pattern)) return fail("cannot make a temporary folder");
        captureDir = pattern;
        setenv("KIT_SHOT_FRAMES", pattern, 1);
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot open the X display");

    std::string error;
    auto library = kithost::PluginLibrary::open(options.plugin, &error);
    if (!library) return fail(error);
    kithost::Host host;
    auto instance = kithost::Instance::open(*library, host, options.id, &error);
    if (!instance) return fail(error);
    constexpr uint32_t kBlock = 512;
    constexpr double kRate = 48000.0;
    if (!instance->activate(kRate, 1, kBlock) || !instance->startProcessing())
        return fail("the plug-in does not start processing");
    auto window =
        kitview::EditorWindow::open(display, *instance, options.width, options.height, &error);
    if (!window) return fail(error);

    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    double audioTime = 0.0;
    int ticks = 0;
    bool running = true;
    while (running) {
        if (!window->pump()) running = false;
        instance->fireTimers();
        ++ticks;
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        while (audioTime < now) {
            instance->process(ins, outs, kBlock);
            audioTime += kBlock / kRate;
        }
        instance->idle();
        if (!options.shot.empty() && ticks >= options.frames + 2) running = false;
        if (options.seconds > 0 && now >= options.seconds) running = false;
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }

    window.reset();
    instance.reset();
    XCloseDisplay(display);

    if (!captureDir.empty()) {
        // The last captured frame is the snapshot.
        std::filesystem::path last;
        for (const auto& entry : std::filesystem::directory_iterator(captureDir))
            if (last.empty() || entry.path() > last) last = entry.path();
        std::error_code ec;
        if (!last.empty())
            std::filesystem::copy_file(last, options.shot,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::remove_all(captureDir, ec);
        if (last.empty() || ec) return fail("no frame was drawn");
    }
    return 0;
}
