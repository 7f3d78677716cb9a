// AudioStream: one duplex (or output-only) stream through RtAudio, chosen by
// API, device, rate and block size, whose callback hands each block to a
// StreamProcessor. Nothing RtAudio throws leaves this class: every failure is
// one line in *error.
#pragma once

#include "stream_processor.h"

#include <rtaudio/RtAudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace standalone {

struct StreamRequest {
    std::string api;  // "jack", "pulse", "alsa"; empty: JACK when a server runs, else the others
    std::string input, output;  // number or name; empty: the default device
    uint32_t rate = 0;          // 0: the output device's preferred rate
    uint32_t block = 256;
    bool withInput = true;
    bool connect = true;  // JACK: connect to the device's ports
};

class AudioStream {
  public:
    // Opens (but does not start) the stream. Null, with one line in *error.
    static std::unique_ptr<AudioStream> open(const StreamRequest& request, std::string* error);
    // Stops and closes the stream.
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::string& apiName() const { return apiName_; }
    uint32_t rate() const { return rate_; }
    uint32_t block() const { return block_; }  // the frames per callback the API settled on

    // Starts the callbacks, each handed to `processor`, which must outlive the stream.
    bool start(StreamProcessor& processor, std::string* error);

  private:
    explicit AudioStream(std::unique_ptr<RtAudio> audio) : audio_(std::move(audio)) {}
    static std::unique_ptr<AudioStream> openWith(const std::string& api,
                                                 const StreamRequest& request, std::string* error);
    static int callback(void* out, void* in, unsigned int frames, double, RtAudioStreamStatus,
                        void* self);

    std::unique_ptr<RtAudio> audio_;
    std::string apiName_;
    uint32_t rate_ = 0, block_ = 0, inputChannels_ = 0, outputChannels_ = 0;
    std::atomic<StreamProcessor*> processor_{nullptr};
};

// The devices of each API (or of `api` alone): number, name, channels, rates.
std::string listDevices(const std::string& api);

}  // namespace standalone
