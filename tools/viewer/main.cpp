// dorv-view: opens a CLAP plug-in's editor in a top-level X11 window of its
// own, through our CLAP host. It ticks the plug-in's timers every 16 ms and
// processes audio, silence or a sound file in a loop, so the editor sees a
// running plug-in.
//
//   dorv-view [--plugin PATH.clap] [--id PLUGIN_ID] [--preset NAME] [--play FILE]
//             [--size WxH] [--shot FILE.png [--frames N]] [--seconds S] [--verbose]
//
// Without --plugin it opens the first dorv.clap along CLAP's search path.
// --shot draws N frames (default 30) with frame capture on and keeps the Nth
// as FILE.png, then exits; the audio then advances 1/60 s per drawn frame, as
// the captured animation does, so the same command draws the same picture
// however fast the machine draws.
// --seconds closes the window after S seconds. With KIT_SHOT set, the plug-in
// prints its frame statistics when the editor closes.
#include "plugin_settings.h"
#include "sound_file.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/plugin_search.h"
#include "host/version_flag.h"

#include <clap/ext/gui.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string plugin;
    std::string id = "io.tvq.dorv";
    std::string preset;
    std::string play;
    uint32_t width = 0, height = 0;
    std::string shot;
    int frames = 30;
    double seconds = 0;
    bool verbose = false;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--plugin" && more) {
            o->plugin = argv[++i];
        } else if (a == "--id" && more) {
            o->id = argv[++i];
        } else if (a == "--preset" && more) {
            o->preset = argv[++i];
        } else if (a == "--play" && more) {
            o->play = argv[++i];
        } else if (a == "--verbose" || a == "-v") {
            o->verbose = true;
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

// A sound file in memory, one vector per channel, played in a loop.
struct Loop {
    std::vector<float> left, right;
    double rate = 48000.0;
    size_t position = 0;

    // Fills `frames` frames of both channels and moves on.
    void play(float* l, float* r, uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i) {
            l[i] = left[position];
            r[i] = right[position];
            if (++position == left.size()) position = 0;
        }
    }
};

// A shot that has not drawn its N frames after this long gives up.
constexpr double kShotSeconds = 120.0;

int framesIn(const std::filesystem::path& folder) {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

bool readLoop(const std::string& path, Loop* loop, std::string* error) {
    std::unique_ptr<render::SoundReader> in = render::SoundReader::open(path, error);
    if (!in) return false;
    const int channels = in->format().channels;
    if (channels != 1 && channels != 2) {
        *error = "\"" + path + "\" is neither mono nor stereo";
        return false;
    }
    std::vector<float> frames(size_t(in->frames()) * size_t(channels));
    const int64_t got = in->read(frames.data(), in->frames(), error);
    if (got <= 0) {
        if (got == 0) *error = "\"" + path + "\" holds no sound";
        return false;
    }
    loop->rate = in->format().sampleRate;
    for (int64_t i = 0; i < got; ++i) {
        loop->left.push_back(frames[size_t(i * channels)]);
        loop->right.push_back(frames[size_t(i * channels + channels - 1)]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (kithost::printVersionIfAsked(argc, argv, "dorv-view")) return 0;
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: dorv-view [--plugin PATH.clap] [--id ID] [--preset NAME] "
                     "[--play FILE] [--size WxH]\n"
                     "                 [--shot FILE.png [--frames N]] [--seconds S] [--verbose]\n"
                     "       dorv-view --version\n");
        return 2;
    }
    std::string error;
    const std::string pluginPath = kithost::choosePlugin(options.plugin, "dorv.clap", &error);
    if (pluginPath.empty()) return fail(error);
    Loop loop;
    if (!options.play.empty() && !readLoop(options.play, &loop, &error)) return fail(error);

    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr),
                                                                 XCloseDisplay);
    Display* display = connection.get();
    if (!display) return fail("cannot open the X display");

    auto library = kithost::PluginLibrary::open(pluginPath, &error);
    if (!library) return fail(error);
    if (options.verbose) std::fprintf(stderr, "dorv-view: loaded %s\n", pluginPath.c_str());
    kithost::Host host;
    auto instance = kithost::Instance::open(*library, host, options.id, &error);
    if (!instance) return fail(error);
    if (!options.preset.empty() && !render::loadPreset(*instance, options.preset, &error))
        return fail(error);
    constexpr uint32_t kBlock = 512;
    const double rate = loop.rate;
    if (!instance->activate(rate, 1, kBlock) || !instance->startProcessing())
        return fail("the plug-in does not start processing");
    // The editor reads KIT_SHOT_FRAMES when it opens.
    std::filesystem::path captureDir;
    if (!options.shot.empty()) {
        char pattern[] = "/tmp/dorv-view-XXXXXX";
        if (!mkdtemp(pattern)) return fail("cannot make a temporary folder");
        captureDir = pattern;
        setenv("KIT_SHOT_FRAMES", pattern, 1);
    }
    const clap_plugin_gui* gui = instance->guiExt();
    if (!gui || !instance->guiCreate(CLAP_WINDOW_API_X11, false))
        return fail("the plug-in has no X11 editor");
    const clap_plugin* plugin = instance->plugin();
    if (options.width > 0) {
        uint32_t w = options.width, h = options.height;
        gui->adjust_size(plugin, &w, &h);
        gui->set_size(plugin, w, h);
    }
    uint32_t width = 0, height = 0;
    gui->get_size(plugin, &width, &height);

    const ::Window top =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XStoreName(display, top, instance->descriptor()->name);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, top, &deleteWindow, 1);
    XMapWindow(display, top);
    XFlush(display);
    clap_window parent = {CLAP_WINDOW_API_X11, {}};
    parent.x11 = top;
    if (!gui->set_parent(plugin, &parent)) return fail("the editor cannot embed itself");
    gui->show(plugin);

    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    int64_t framesDone = 0;
    bool running = true;
    while (running) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
                running = false;
        }
        // Follow the editor's own size requests.
        for (const auto& r : host.calls().resizeRequests)
            XResizeWindow(display, top, r.width, r.height);
        host.clearCalls();

        instance->fireTimers();
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        const int drawn = captureDir.empty() ? 0 : framesIn(captureDir);
        const double audioTime = captureDir.empty() ? now : drawn / 60.0;
        for (int64_t due = int64_t(audioTime * rate); framesDone < due;) {
            const uint32_t n = uint32_t(std::min<int64_t>(kBlock, due - framesDone));
            if (!loop.left.empty()) loop.play(left.data(), right.data(), n);
            instance->process(ins, outs, n);
            framesDone += n;
        }
        instance->idle();
        if (!captureDir.empty() && (drawn >= options.frames || now > kShotSeconds)) running = false;
        if (options.seconds > 0 && now >= options.seconds) running = false;
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }

    instance->guiDestroy();
    instance.reset();
    XDestroyWindow(display, top);

    if (!captureDir.empty()) {
        // The Nth captured frame is the snapshot.
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", options.frames);
        std::error_code ec;
        std::filesystem::copy_file(captureDir / name, options.shot,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::error_code ignored;
        std::filesystem::remove_all(captureDir, ignored);
        if (ec) return fail("frame " + std::to_string(options.frames) + " was never drawn");
    }
    return 0;
}
