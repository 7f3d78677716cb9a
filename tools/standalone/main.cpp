// dorv-standalone: a CLAP plug-in (by default the first dorv.clap along CLAP's
// search path) on live audio, with its editor in a window of its own. The audio API's callback
// thread runs the plug-in's processing; everything else (the editor and its
// 16 ms timer, the state file) runs here on the main thread. The setting is
// saved however the program ends: SIGINT, SIGTERM and SIGHUP (its terminal
// closed) end the main loop, which saves; so does the window's close box or
// its destruction; a lost X connection saves the state taken at the last
// tick before the program exits. See usage() in options.cpp.
//
// Those three signals stay blocked in every thread and are taken from the
// pending set at each tick: the threads that the audio API, Xlib and the GL
// driver start inherit the mask, so none of their calls is cut short by one
// (a JACK request that fails with EINTR while the stream opens loses the
// device or leaves a client the server waits on), and one that comes while
// the program starts waits for the main loop instead of being lost.
#include "audio_stream.h"
#include "editor_window.h"
#include "options.h"
#include "state_file.h"
#include "stream_processor.h"

#include "../render/plugin_settings.h"
#include "../render/sound_file.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/plugin_search.h"
#include "host/version_flag.h"

#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

// Whether one of endingSignals() came, taking it.
bool askedToEnd() {
    const sigset_t set = endingSignals();
    const timespec now = {};
    return sigtimedwait(&set, nullptr, &now) > 0;
}

// Returns the exit status, so that run() can print and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "dorv-standalone: %s\n", message.c_str());
    return 1;
}

// What a lost X connection saves: the state as of the last tick, so that
// saving needs neither X nor the plug-in, whose editor is gone with it.
struct LastState {
    std::string path;
    std::vector<uint8_t> bytes;
    bool save = false;  // not for a damaged file, which stays for its owner
    // Closes the audio stream, so that the audio server is not left waiting
    // for a client that vanished.
    std::function<void()> stopAudio;
} lastState;

int onXError(Display* display, XErrorEvent* event) {
    // A window destroyed under the editor makes its next requests fail; none
    // is worth ending the program (and losing the setting) for.
    static bool told = false;
    if (!told) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "dorv-standalone: X error (%s), going on\n", text);
        told = true;
    }
    return 0;
}

[[noreturn]] int onXConnectionLost(Display*) {
    std::string error;
    if (lastState.save && !lastState.bytes.empty() &&
        !standalone::saveStateBytes(lastState.bytes, lastState.path, &error))
        fail(error);
    fail("the X connection was lost");
    if (lastState.stopAudio) lastState.stopAudio();
    std::_Exit(1);
}

// The whole file, one vector per channel. Empty, with one line in *error,
// when it cannot be read or is not at `rate`.
std::vector<std::vector<float>> readLoop(const std::string& path, uint32_t rate,
                                         std::string* error) {
    std::unique_ptr<render::SoundReader> file = render::SoundReader::open(path, error);
    if (!file) return {};
    const render::SoundFormat format = file->format();
    // Nothing here resamples, so a file at another rate would play at the wrong speed and pitch.
    if (uint32_t(format.sampleRate) != rate) {
        *error = "\"" + path + "\" is at " + std::to_string(format.sampleRate) +
                 " Hz but the audio device runs at " + std::to_string(rate) + " Hz";
        return {};
    }
    if (file->frames() <= 0) {
        *error = "\"" + path + "\" holds no audio";
        return {};
    }
    // Only the first two channels are kept, but the buffer below must hold all of them because the
    // file is read interleaved.
    const size_t channels = size_t(std::min(format.channels, 2));
    std::vector<float> frames(size_t(file->frames()) * size_t(format.channels));
    const int64_t got = file->read(frames.data(), file->frames(), error);
    if (got <= 0) {
        // A negative count leaves *error as the reader set it; zero frames need a message of their
        // own.
        if (got == 0) *error = "\"" + path + "\" holds no audio";
        return {};
    }
    // Sized by the frames actually read, which may be fewer than the file announced, so the loop
    // has no silent tail.
    std::vector<std::vector<float>> loop(channels, std::vector<float>(size_t(got)));
    // Splits the interleaved frames: with 6 channels in the file, channel 1 of frame 10 is at 10 *
    // 6 + 1 = 61.
    for (size_t i = 0; i < size_t(got); ++i)
        for (size_t c = 0; c < channels; ++c) loop[c][i] = frames[i * size_t(format.channels) + c];
    return loop;
}

// Takes the plug-in from the audio thread; after this the main thread may
// deactivate it. Gives up after a second when the device stopped calling.
void pauseProcessing(standalone::StreamProcessor& processor) {
    // pause() is only a request; the loop below polls every 10 ms until the processor reports that
    // it took effect.
    processor.pause();
    for (int i = 0; i < 100 && !processor.paused(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int run(int argc, char** argv) {
    if (kithost::printVersionIfAsked(argc, argv, "dorv-standalone")) return 0;
    std::string error;
    std::optional<standalone::Options> options = standalone::parseOptions(argc, argv, &error);
    if (!options) return fail(error);
    if (options->help) {
        std::fputs(standalone::usage().c_str(), stdout);
        return 0;
    }
    if (options->listDevices) {
        std::fputs(standalone::listDevices(options->api).c_str(), stdout);
        return 0;
    }
    const sigset_t ending = endingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // A closed terminal or pipe on stderr must not end the program before it saves.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string statePath =
        options->state.empty() ? standalone::defaultStatePath() : options->state;
    if (statePath.empty()) return fail("no home folder for the state file: give --state FILE");

    standalone::StreamRequest request;
    request.api = options->api;
    request.input = options->input;
    request.output = options->output;
    request.rate = options->rate;
    request.block = options->block;
    request.withInput = options->play.empty();
    request.connect = !options->noConnect;
    std::unique_ptr<standalone::AudioStream> stream =
        standalone::AudioStream::open(request, &error);
    if (!stream) return fail(error);
    if (options->rate != 0 && stream->rate() != options->rate)
        return fail(stream->apiName() + " runs at " + std::to_string(stream->rate()) +
                    " Hz, not at " + std::to_string(options->rate) + " Hz");
    std::vector<std::vector<float>> loop;
    if (!options->play.empty()) {
        loop = readLoop(options->play, stream->rate(), &error);
        if (loop.empty()) return fail(error);
    }

    XSetErrorHandler(&onXError);
    XSetIOErrorHandler(&onXConnectionLost);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot open the X display");
    struct DisplayCloser {
        Display* display;
        ~DisplayCloser() { XCloseDisplay(display); }
    } closer{display};

    options->plugin = kithost::choosePlugin(options->plugin, "dorv.clap", &error);
    if (options->plugin.empty()) return fail(error);
    auto library = kithost::PluginLibrary::open(options->plugin, &error);
    if (!library) return fail(error);
    if (options->verbose)
        std::fprintf(stderr, "dorv-standalone: loaded %s\n", options->plugin.c_str());
    const clap_plugin_descriptor* descriptor = library->descriptor(0);
    if (!descriptor || !descriptor->id) return fail("\"" + options->plugin + "\" holds no plug-in");
    kithost::Host host;
    auto instance = kithost::Instance::open(*library, host, descriptor->id, &error);
    if (!instance) return fail(error);

    std::string message;
    const bool damaged =
        standalone::loadStateFile(*instance, statePath, &message) == standalone::StateLoad::Damaged;
    if (damaged) std::fprintf(stderr, "dorv-standalone: %s\n", message.c_str());
    render::Options settings;
    settings.preset = options->preset;
    settings.sets = options->sets;
    if (!render::applySettings(*instance, settings, &error)) return fail(error);

    if (!instance->activate(stream->rate(), 1, stream->block()))
        return fail("the plug-in refused to start at " + std::to_string(stream->rate()) + " Hz");
    standalone::StreamProcessor processor(*instance, stream->block(), std::move(loop));
    // However this function ends, the callbacks end before the processor goes.
    struct StreamCloser {
        std::unique_ptr<standalone::AudioStream>& stream;
        ~StreamCloser() { stream.reset(); }
    } streamCloser{stream};
    auto window = kitview::EditorWindow::open(display, *instance, 0, 0, &error);
    if (!window) return fail(error);
    if (!stream->start(processor, &error)) return fail(error);

    lastState.path = statePath;
    lastState.save = !damaged;
    lastState.stopAudio = [&] {
        pauseProcessing(processor);
        stream.reset();
    };
    struct AudioStopperReset {
        ~AudioStopperReset() { lastState.stopAudio = nullptr; }
    } stopperReset;
    auto next = std::chrono::steady_clock::now();
    while (!askedToEnd() && window->pump()) {
        if (auto bytes = instance->saveState()) lastState.bytes = std::move(*bytes);
        instance->fireTimers();
        if (host.takeCallbackRequest()) instance->plugin()->on_main_thread(instance->plugin());
        if (host.takeRestartRequest()) {
            pauseProcessing(processor);
            instance->deactivate();
            if (!instance->activate(stream->rate(), 1, stream->block()))
                return fail("the plug-in refused to restart");
            processor.resume();
        }
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }

    pauseProcessing(processor);
    stream.reset();
    window.reset();
    // A damaged file stays as it was for its owner to look at.
    if (!damaged && !standalone::saveStateFile(*instance, statePath, &error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Exceptions end as one line on stderr and exit status 1, like other failures.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
