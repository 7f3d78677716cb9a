// One plug-in instance of the soak with its own host: its audio thread side
// plays drum-like input through it with random automation and counts output
// samples that are not finite; its main thread side saves, loads and flushes.
#pragma once

#include "host/event_list.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace soak {

class SoakInstance {
  public:
    // Null, with a line in *error, when the instance cannot be opened and started.
    static std::unique_ptr<SoakInstance> open(const kithost::PluginLibrary& library, uint32_t seed,
                                              double sampleRate, uint32_t blockFrames,
                                              std::string* error);
    ~SoakInstance();

    // ---- audio thread -------------------------------------------------------
    // One host period of blockFrames, sometimes cut into two or three calls.
    void processPeriod();

    // ---- main thread --------------------------------------------------------
    std::string saveState() const;
    bool loadState(const std::string& text);
    // "clap.preset-load": a preset file, or a preset of the plug-in by name.
    // False when the plug-in refuses or has no such extension.
    bool loadPresetFile(const std::string& path);
    bool loadPresetNamed(const std::string& name);
    // Host values through params flush, with processing stopped around it.
    void flushRandomValues(std::mt19937& random);
    // Serves what the plug-in asked of its host and forgets the record, so
    // that it does not grow; counts main-thread calls made off it.
    void serviceHost();

    uint64_t nonFiniteSamples() const { return nonFinite_.load(); }
    uint64_t framesProcessed() const { return frames_.load(); }
    double processSeconds() const { return double(processNanos_.load()) * 1e-9; }
    uint64_t threadViolations() const { return violations_.load(); }
    uint64_t processErrors() const { return processErrors_.load(); }

  private:
    SoakInstance(double sampleRate, uint32_t blockFrames, uint32_t seed);
    void process(uint32_t frames);
    void fillInput(uint32_t frames);

    const double sampleRate_;
    const uint32_t blockFrames_;
    // The host's own lock: one audio-thread call or one flush at a time.
    std::mutex audio_;
    kithost::Host host_;
    std::unique_ptr<kithost::Instance> instance_;
    std::vector<clap_param_info> params_;

    // Audio thread only.
    std::mt19937 random_;
    std::vector<float> inL_, inR_, outL_, outR_;
    kithost::InputEventList events_;
    kithost::OutputEventList outEvents_;
    uint64_t position_ = 0;
    uint32_t untilHit_ = 0;
    float hitLevel_ = 0.0f;
    uint32_t noise_ = 1;

    std::atomic<uint64_t> nonFinite_{0};
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> processNanos_{0};
    std::atomic<uint64_t> violations_{0};
    std::atomic<uint64_t> processErrors_{0};
};

}  // namespace soak
