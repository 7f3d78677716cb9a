// dorv-view: opens a CLAP plug-in's editor in a top-level X11 window of its
// own, through our CLAP host. It ticks the plug-in's timers every 16 ms and
// processes audio, silence or a sound file in a loop, so the editor sees a
// running plug-in. See usage() in options.cpp.
//
// --shot draws N frames with frame capture on and keeps the Nth as FILE.png,
// then exits; the audio then advances 1/60 s per drawn frame, as the captured
// animation does, so the same command draws the same picture however fast
// the machine draws. With KIT_SHOT set, the plug-in prints its frame
// statistics when the editor closes. SIGINT, SIGTERM and SIGHUP close the
// window and end the program by the same signal once it has tidied up.
#include "editor_window.h"
#include "frames_folder.h"
#include "options.h"
#include "output_file.h"
#include "plugin_settings.h"
#include "sound_file.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/plugin_search.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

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

// Copies the captured `frame` to `shot` the careful way (OutputFile). False,
// with one line in *error, when it cannot.
bool writeShot(const std::filesystem::path& frame, const std::string& shot, std::string* error) {
    std::ifstream in(frame, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::unique_ptr<render::OutputFile> out = render::OutputFile::open(shot, error);
    if (!out) return false;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(out->descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = "cannot write \"" + shot + "\": " + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    return out->commit(error);
}

// The signal that asked the program to end, or 0.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void stop(int signal) {
    stopSignal = signal;
}

// SIGINT, SIGTERM and SIGHUP end the main loop; a second one ends the program
// at once. A signal the caller ignores (nohup) stays ignored.
void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = stop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
    }
}

int run(int argc, char** argv) {
    std::string error;
    const std::optional<viewer::Options> parsed = viewer::parseOptions(argc, argv, &error);
    if (!parsed) {
        std::fprintf(stderr, "dorv-view: %s\n", error.c_str());
        return 2;
    }
    const viewer::Options& options = *parsed;
    if (options.help) {
        std::fputs(viewer::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("dorv-view " DORV_VERSION);
        return 0;
    }
    const std::string pluginPath = kithost::choosePlugin(options.plugin, "dorv.clap", &error);
    if (pluginPath.empty()) return fail(error);
    Loop loop;
    if (!options.play.empty() && !readLoop(options.play, &loop, &error)) return fail(error);
    // The editor reads KIT_SHOT_FRAMES when it opens. The folder goes last.
    std::unique_ptr<viewer::FramesFolder> frames;
    if (!options.shot.empty()) {
        frames = viewer::FramesFolder::create(&error);
        if (!frames) return fail(error);
        setenv("KIT_SHOT_FRAMES", frames->path().c_str(), 1);
    }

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
    auto window =
        kitview::EditorWindow::open(display, *instance, options.width, options.height, &error);
    if (!window) return fail(error);

    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* ins[] = {left.data(), right.data()};
    float* outs[] = {outLeft.data(), outRight.data()};

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    int64_t framesDone = 0;
    bool running = true;
    while (running && !stopSignal) {
        if (!window->pump()) running = false;
        instance->fireTimers();
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        const int drawn = frames ? framesIn(frames->path()) : 0;
        const double audioTime = frames ? drawn / 60.0 : now;
        for (int64_t due = int64_t(audioTime * rate); framesDone < due;) {
            const uint32_t n = uint32_t(std::min<int64_t>(kBlock, due - framesDone));
            if (!loop.left.empty()) loop.play(left.data(), right.data(), n);
            instance->process(ins, outs, n);
            framesDone += n;
        }
        instance->idle();
        if (frames && (drawn >= options.frames || now > kShotSeconds)) running = false;
        if (options.seconds > 0 && now >= options.seconds) running = false;
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }

    window.reset();
    instance.reset();
    if (stopSignal) return 1;

    if (frames) {
        // The Nth captured frame is the snapshot.
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", options.frames);
        const std::filesystem::path frame = frames->path() / name;
        if (!std::filesystem::exists(frame))
            return fail("frame " + std::to_string(options.frames) + " was never drawn");
        if (!writeShot(frame, options.shot, &error)) return fail(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    stopOnSignals();
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::exception& e) {
        status = fail(e.what());
    }
    // Tidied up: the signal now ends the program as it would have at once.
    if (stopSignal) std::raise(stopSignal);
    return status;
}
