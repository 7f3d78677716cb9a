/*
 * Opens an RtAudio stream on JACK, PulseAudio or ALSA and hands its blocks to a StreamProcessor.
 * AudioStream::open() walks the candidate APIs, and openWith() does the work for one: it picks
 * devices, opens the stream and records what was granted. Nothing plays until start() publishes
 * the processor and starts the stream; from then on callback() runs on RtAudio's thread and reads
 * the processor and the channel counts. listDevices() goes through the same APIs and prints the
 * device numbers that findDevice() accepts.
 */
#include "audio_stream.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standalone {
namespace {

// In order of preference: open() keeps the first that yields a stream. The strings are RtAudio's
// own API names, as compiled() looks them up.
constexpr const char* kApiOrder[] = {"jack", "pulse", "alsa"};

// libjack and libasound print their own complaints (no server, no card) on
// stderr; ours are one line each.
void quietJack(const char*) {}
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The handlers go in before the RtAudio object exists, as creating it and asking for devices can
// already make the libraries print. They hold for the whole process. Callers check compiled()
// first: for an unknown name RtAudio would get UNSPECIFIED and choose an API by itself.
std::unique_ptr<RtAudio> makeAudio(const std::string& api) {
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
    snd_lib_error_set_handler(&quietAlsa);
    auto audio = std::make_unique<RtAudio>(RtAudio::getCompiledApiByName(api));
    audio->showWarnings(false);
    return audio;
}

// RtAudio 5.2 names its JACK ports "inport N" and "outport N" and offers no
// way to name them: a short-lived client of our own notes the ports so named
// before the stream opens and renames those that are new after, the stream's
// own, for what they carry. A server that refuses leaves RtAudio's names.
class JackPortNamer {
  public:
    // JackNoStartServer keeps this from launching a server. Without one client_ is null, ports()
    // stays empty and nameNewPorts() has nothing to loop over.
    JackPortNamer() : client_(jack_client_open("Dorv ports", JackNoStartServer, nullptr)) {
        before_ = ports();
    }
    ~JackPortNamer() {
        if (client_) jack_client_close(client_);
    }
    JackPortNamer(const JackPortNamer&) = delete;
    JackPortNamer& operator=(const JackPortNamer&) = delete;

    void nameNewPorts() {
        static const std::pair<const char*, const char*> names[] = {{"inport 0", "in_l"},
                                                                    {"inport 1", "in_r"},
                                                                    {"outport 0", "out_l"},
                                                                    {"outport 1", "out_r"}};
        for (const std::string& port : ports()) {
            // Other programs built on RtAudio have ports with the same short names; those that
            // were there before are left alone.
            if (std::find(before_.begin(), before_.end(), port) != before_.end()) continue;
            // Port names read "client:port". "Dorv:outport 0" gives "outport 0" and is renamed to
            // "out_l"; the client part stays.
            const std::string shortName = port.substr(port.rfind(':') + 1);
            for (const auto& [from, to] : names)
                if (shortName == from)
                    if (jack_port_t* p = jack_port_by_name(client_, port.c_str()))
                        jack_port_rename(client_, p, to);
        }
    }

  private:
    std::vector<std::string> ports() const {
        std::vector<std::string> found;
        if (!client_) return found;
        // The pattern keeps to the four short names that nameNewPorts() can translate. The list is
        // null when nothing matches; otherwise it belongs to us, and the names are copied before
        // jack_free.
        if (const char** list = jack_get_ports(client_, ":(in|out)port [01]$", nullptr, 0)) {
            for (const char** p = list; *p; ++p) found.emplace_back(*p);
            jack_free(list);
        }
        return found;
    }

    jack_client_t* client_;
    std::vector<std::string> before_;
};

// Tells whether RtAudio was built with the API, not whether its server or a device is there.
bool compiled(const std::string& api) {
    return RtAudio::getCompiledApiByName(api) != RtAudio::UNSPECIFIED;
}

// AudioStream::open() recognises this failure by comparing the whole text, so both sides have to
// build it here.
std::string deviceNotFound(const std::string& name) {
    return "device not found: " + name + " (see --list-devices)";
}

// The device `wanted` names (its number, its name, or a unique part of its
// name) among those with channels that way; empty: the default one. JACK's
// list changes as clients come and go, so each device is asked about once.
bool findDevice(RtAudio& audio, const std::string& wanted, bool isInput, unsigned int* id,
                unsigned int* channels, std::string* error) {
    const char* way = isInput ? "input" : "output";
    unsigned int number = 0;
    const auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    // Only a text that is a number to its end counts as one: "2" is device 2, while "2i2" is
    // searched for in the names.
    const bool byNumber =
        !wanted.empty() && ec == std::errc() && end == wanted.data() + wanted.size();
    struct Found {
        unsigned int id, channels;
        bool exact;
    };
    std::vector<Found> devices, matches;
    const unsigned int count = audio.getDeviceCount();
    for (unsigned int i = 0; i < count; ++i) {
        const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
        const unsigned int n = isInput ? info.inputChannels : info.outputChannels;
        // Skipped devices still use up their number, so `i` agrees with what listDevices() prints.
        // A number whose device has no channels in this direction ends as not found.
        if (!info.probed || n == 0) continue;
        // At most two channels are asked for, as callback() has room for two pointers each way.
        const Found found{i, std::min(2u, n), info.name == wanted};
        devices.push_back(found);
        if (wanted.empty() ? (isInput ? info.isDefaultInput : info.isDefaultOutput)
            : byNumber     ? i == number
                           : info.name.find(wanted) != std::string::npos)
            matches.push_back(found);
    }
    // No device marked default: the first with channels that way.
    if (wanted.empty() && matches.empty() && !devices.empty()) matches.push_back(devices[0]);
    for (const Found& m : matches)
        if (m.exact) matches = {m};
    const std::string api = RtAudio::getApiName(audio.getCurrentApi());
    // An ambiguous name is refused, not settled by taking the first match.
    if (matches.size() != 1) {
        *error = matches.empty() && wanted.empty()
                     ? "no audio " + std::string(way) + " device in " + api
                 : matches.empty() ? deviceNotFound(wanted)
                                   : "\"" + wanted + "\" names more than one " + way +
                                         " device in " + api + " (see --list-devices)";
        return false;
    }
    *id = matches[0].id;
    *channels = matches[0].channels;
    return true;
}

}  // namespace

// With an API named in the request, only that one is tried and its message is returned as it is.
// Otherwise a device that was asked for and not found outranks the joined list of failures, since
// that is what the user can correct.
std::unique_ptr<AudioStream> AudioStream::open(const StreamRequest& request, std::string* error) {
    std::vector<std::string> apis;
    if (!request.api.empty()) {
        if (!compiled(request.api)) {
            *error = "this RtAudio has no " + request.api + " support";
            return nullptr;
        }
        apis.push_back(request.api);
    } else {
        for (const char* api : kApiOrder)
            if (compiled(api)) apis.push_back(api);
    }
    std::string errors;    // one per API tried, for when none works
    std::string notFound;  // a named device that some API runs and none has
    for (const std::string& api : apis) {
        // A failed attempt leaves its text in *error even if a later API works, so success is told
        // by the returned pointer alone.
        if (auto stream = openWith(api, request, error)) return stream;
        errors += (errors.empty() ? "" : "; ") + *error;
        if (*error == deviceNotFound(request.output) || *error == deviceNotFound(request.input))
            notFound = *error;
    }
    if (!notFound.empty())
        *error = notFound;
    else if (apis.size() > 1)
        *error = "no audio API works here (" + errors + ")";
    return nullptr;
}

std::unique_ptr<AudioStream> AudioStream::openWith(const std::string& api,
                                                   const StreamRequest& request,
                                                   std::string* error) {
    try {
        // Made before the stream is opened because its address is the callback's user data; it
        // lives on the heap, so the address holds when the pointer is returned. On an early return
        // or an exception, its destructor closes whatever was opened.
        std::unique_ptr<AudioStream> stream(new AudioStream(makeAudio(api)));
        RtAudio& audio = *stream->audio_;
        if (api == "jack" && audio.getDeviceCount() == 0) {
            *error = "no JACK server is running";
            return nullptr;
        }
        RtAudio::StreamParameters out, in;
        if (!findDevice(audio, request.output, false, &out.deviceId, &out.nChannels, error) ||
            (request.withInput &&
             !findDevice(audio, request.input, true, &in.deviceId, &in.nChannels, error)))
            return nullptr;
        // The requested rate wins, then the one the output device prefers, then 48000. A request
        // of 0 on a device that prefers 44100 opens at 44100.
        unsigned int rate = request.rate;
        if (rate == 0) rate = audio.getDeviceInfo(out.deviceId).preferredSampleRate;
        if (rate == 0) rate = 48000;
        // A copy, since openStream() may replace it with the size it really got, which block_ then
        // keeps.
        unsigned int block = request.block;
        RtAudio::StreamOptions options;
        // callback() depends on the non-interleaved layout. The connect flag matters to JACK only.
        options.flags = RTAUDIO_NONINTERLEAVED | (request.connect ? 0 : RTAUDIO_JACK_DONT_CONNECT);
        options.streamName = "Dorv";
        std::optional<JackPortNamer> namer;
        if (api == "jack") namer.emplace();
        audio.openStream(&out, request.withInput ? &in : nullptr, RTAUDIO_FLOAT32, rate, &block,
                         &AudioStream::callback, stream.get(), &options);
        // Catches a refusal that did not arrive as an exception.
        if (!audio.isStreamOpen()) {
            *error = api + " refused the stream at " + std::to_string(rate) + " Hz";
            return nullptr;
        }
        if (namer) namer->nameNewPorts();
        stream->apiName_ = api;
        stream->rate_ = audio.getStreamSampleRate();
        stream->block_ = block;
        // callback() reads both counts without a lock, which holds because they are set before
        // start() can run it.
        stream->inputChannels_ = request.withInput ? in.nChannels : 0;
        stream->outputChannels_ = out.nChannels;
        return stream;
    } catch (const std::exception& e) {  // RtAudioError, or out of memory
        *error = api + ": " + e.what();
        return nullptr;
    }
}

// Stops before closing, so that no callback is still using this object when its members go. The
// processor is not owned and has to stay alive until then. Exceptions are kept in, as one leaving
// a destructor would end the program.
AudioStream::~AudioStream() {
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const std::exception&) {
        // Closing what failed: nothing more to do.
    }
}

bool AudioStream::start(StreamProcessor& processor, std::string* error) {
    // Stored before the stream starts, as the first callback may come at once. The release pairs
    // with the acquire in callback(), which therefore sees the processor fully set up.
    processor_.store(&processor, std::memory_order_release);
    try {
        audio_->startStream();
        return true;
    } catch (const std::exception& e) {
        *error = apiName_ + ": " + e.what();
        return false;
    }
}

// Each buffer holds its channels one after the other: with 256 frames, channel 0 starts at float 0
// and channel 1 at float 256. Pointers for absent channels stay null, and an output-only stream
// reports no input channels.
int AudioStream::callback(void* out, void* in, unsigned int frames, double, RtAudioStreamStatus,
                          void* self) {
    auto* stream = static_cast<AudioStream*>(self);
    float* outs[2] = {};
    const float* ins[2] = {};
    for (uint32_t c = 0; c < stream->outputChannels_; ++c)
        outs[c] = static_cast<float*>(out) + size_t(c) * frames;
    const uint32_t inChannels = in ? stream->inputChannels_ : 0;
    for (uint32_t c = 0; c < inChannels; ++c)
        ins[c] = static_cast<const float*>(in) + size_t(c) * frames;
    if (StreamProcessor* processor = stream->processor_.load(std::memory_order_acquire))
        processor->run(ins, inChannels, outs, stream->outputChannels_, frames);
    // Zero tells RtAudio to keep the stream running.
    return 0;
}

// An empty `only` lists every compiled API. A name that is unknown or not compiled gives an empty
// text, not an error.
std::string listDevices(const std::string& only) {
    std::string text;
    for (const char* api : kApiOrder) {
        if ((!only.empty() && only != api) || !compiled(api)) continue;
        text += std::string(api) + ":\n";
        // Caught for each API separately, so a failing one shows its message under its own heading
        // and the rest are still listed.
        try {
            std::unique_ptr<RtAudio> audio = makeAudio(api);
            const unsigned int count = audio->getDeviceCount();
            if (count == 0) text += "  (none)\n";
            for (unsigned int i = 0; i < count; ++i) {
                const RtAudio::DeviceInfo info = audio->getDeviceInfo(i);
                if (!info.probed) continue;
                // Gives lines such as "  0: NAME (in 2, out 2; 48000 Hz, default output)".
                text += "  " + std::to_string(i) + ": " + info.name + " (in " +
                        std::to_string(info.inputChannels) + ", out " +
                        std::to_string(info.outputChannels) + "; " +
                        std::to_string(info.preferredSampleRate) + " Hz";
                if (info.isDefaultInput) text += ", default input";
                if (info.isDefaultOutput) text += ", default output";
                text += ")\n";
            }
        } catch (const std::exception& e) {
            text += std::string("  (") + e.what() + ")\n";
        }
    }
    return text;
}

}  // namespace standalone
