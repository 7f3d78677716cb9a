/*
 * Drives one plug-in instance the way a restless host would, and keeps running totals of what goes
 * wrong. open() loads, activates and starts the instance and caches its parameter descriptions.
 * After that processPeriod() cuts a period into calls, and process() makes input and events for
 * each call, times the plug-in and scans its output. State, preset, flush and host service calls
 * come from the main thread. The mutex keeps processing, flushing and host service apart, while
 * the atomic totals can be read without it.
 */
#include "soak_instance.h"

#include "clap_extras.h"
#include "host/memory_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace soak {

std::unique_ptr<SoakInstance> SoakInstance::open(const kithost::PluginLibrary& library,
                                                 uint32_t seed, double sampleRate,
                                                 uint32_t blockFrames, std::string* error) {
    std::unique_ptr<SoakInstance> soak(new SoakInstance(sampleRate, blockFrames, seed));
    const clap_plugin_descriptor* descriptor = library.descriptor(0);
    if (!descriptor) {
        *error = "the library offers no plug-in";
        return nullptr;
    }
    // The instance is given host_, a member of the same object, so the host lives as long as the
    // instance that refers to it.
    soak->instance_ = kithost::Instance::open(library, soak->host_, descriptor->id, error);
    if (!soak->instance_) return nullptr;
    if (!soak->instance_->activate(sampleRate, 1, blockFrames) ||
        !soak->instance_->startProcessing()) {
        *error = "the plug-in does not start processing";
        return nullptr;
    }
    // The descriptions are copied once, after activation; automation and flushes both pick from
    // this list. An index without info is left out, so positions in params_ need not equal the
    // plug-in's parameter indices.
    for (uint32_t i = 0; i < soak->instance_->paramCount(); ++i)
        if (auto info = soak->instance_->paramInfo(i)) soak->params_.push_back(*info);
    return soak;
}

SoakInstance::SoakInstance(double sampleRate, uint32_t blockFrames, uint32_t seed)
    : sampleRate_(sampleRate),
      blockFrames_(blockFrames),
      random_(seed),
      inL_(blockFrames),
      inR_(blockFrames),
      outL_(blockFrames),
      outR_(blockFrames),
      noise_(seed | 1) {}

// Taking the lock lets a period or flush in progress finish before the instance goes. No new call
// may start after that.
SoakInstance::~SoakInstance() {
    std::lock_guard guard(audio_);
    instance_.reset();
}

// Drum-like input: a decaying noise burst every 100 to 400 ms over quiet noise.
void SoakInstance::fillInput(uint32_t frames) {
    // Per-sample factor for a 30 ms time constant: at 48000 Hz the burst falls to about 37 % after
    // 1440 samples.
    const float decay = float(std::exp(-1.0 / (0.03 * sampleRate_)));
    for (uint32_t i = 0; i < frames; ++i) {
        if (untilHit_ == 0) {
            // At 48000 Hz this gives 4800 to 19185 samples until the next hit. The count carries
            // over between calls, so cutting a period does not move the hits.
            untilHit_ = uint32_t(sampleRate_ * (0.1 + 0.3 * (random_() % 1000) / 1000.0));
            hitLevel_ = 0.8f;
        }
        --untilHit_;
        // Unsigned arithmetic wraps by definition, which this generator relies on. Read as signed
        // and scaled by 2^-31, the state becomes noise between about -1 and 1.
        noise_ = noise_ * 1664525u + 1013904223u;
        const float n = float(int32_t(noise_)) * (1.0f / 2147483648.0f);
        inL_[i] = n * (hitLevel_ + 0.01f);
        inR_[i] = -n * (hitLevel_ + 0.01f) * 0.9f;
        hitLevel_ *= decay;
    }
}

void SoakInstance::processPeriod() {
    std::lock_guard guard(audio_);
    uint32_t done = 0;
    // One period in eight draws 1 to 3 calls; the others are a single call.
    const int calls = random_() % 8 == 0 ? 1 + int(random_() % 3) : 1;
    for (int c = 0; c < calls && done < blockFrames_; ++c) {
        uint32_t frames = blockFrames_ - done;
        // Every call but the last planned one takes a random share of at least one frame. With 256
        // frames and three calls, shares of 100 and 50 leave 106 for the last. A share that takes
        // all that is left ends the loop early, so process() never gets zero frames.
        if (c + 1 < calls) frames = 1 + random_() % frames;
        process(frames);
        done += frames;
    }
}

void SoakInstance::process(uint32_t frames) {
    fillInput(frames);

    // Random automation: a few values at sorted times, gestures now and then,
    // and once in a while a value a host should never send.
    events_.clear();
    outEvents_.clear();
    if (random_() % 2 == 0) {
        const int count = 1 + int(random_() % 4);
        uint32_t times[4];
        for (int k = 0; k < count; ++k) times[k] = random_() % frames;
        // CLAP wants the events of a block in time order, so the times are drawn first and sorted
        // before any event is added.
        std::sort(times, times + count);
        for (int k = 0; k < count; ++k) {
            const clap_param_info& info = params_[random_() % params_.size()];
            // The draw runs from 0 to 10000 inclusive, so both ends of the range can come up. For
            // a range of -60 to 0, a draw of 5000 gives -30.
            double v = info.min_value +
                       (info.max_value - info.min_value) * double(random_() % 10001) / 10000.0;
            if (random_() % 64 == 0)
                v = random_() % 2 ? std::numeric_limits<double>::quiet_NaN()
                                  : std::numeric_limits<double>::infinity();
            const bool gesture = random_() % 16 == 0;
            // Begin, value and end share one time, so their order in the list is what puts the
            // value inside the gesture.
            if (gesture) events_.gestureBegin(times[k], info.id);
            events_.paramValue(times[k], info.id, v);
            if (gesture) events_.gestureEnd(times[k], info.id);
        }
    }

    clap_event_transport transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                      CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = 120.0;
    // Song position in CLAP's fixed-point beats. 120 BPM is 2 beats a second, so frame 72000 at
    // 48000 Hz is beat 3, stored as 3 times the factor.
    transport.song_pos_beats =
        clap_beattime(double(position_) * 2.0 / sampleRate_ * double(CLAP_BEATTIME_FACTOR));
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    float* inputs[] = {inL_.data(), inR_.data()};
    float* outputs[] = {outL_.data(), outR_.data()};
    // The clock spans the plug-in's call alone; making the input and scanning the output are not
    // charged to it.
    const auto start = std::chrono::steady_clock::now();
    const clap_process_status status =
        instance_->process(inputs, outputs, frames, &events_, &outEvents_, &transport);
    const auto spent = std::chrono::steady_clock::now() - start;
    processNanos_ += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
    if (status == CLAP_PROCESS_ERROR) ++processErrors_;

    uint64_t bad = 0;
    for (uint32_t i = 0; i < frames; ++i)
        bad += !std::isfinite(outL_[i]) + !std::isfinite(outR_[i]);
    nonFinite_ += bad;
    frames_ += frames;
    // Moves on by the frames of this call, so the next call's transport continues where this one
    // ended, also within a cut period.
    position_ += frames;
}

std::string SoakInstance::saveState() const {
    kithost::MemoryOutStream stream;
    // A failed save comes back as an empty string.
    return instance_->saveState(stream) ? stream.text() : std::string();
}

bool SoakInstance::loadState(const std::string& text) {
    kithost::MemoryInStream stream(text);
    return instance_->loadState(stream);
}

bool SoakInstance::loadPresetFile(const std::string& path) {
    auto* presets = instance_->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    // A missing extension ends the expression before the call. A file is given by its path, with
    // the last argument null; loadPresetNamed() does the reverse, with a null path and the name
    // last.
    return presets &&
           presets->from_location(instance_->plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                  path.c_str(), nullptr);
}

bool SoakInstance::loadPresetNamed(const std::string& name) {
    auto* presets = instance_->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    return presets &&
           presets->from_location(instance_->plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                  nullptr, name.c_str());
}

// Draws from the caller's generator, because random_ belongs to the audio thread. The events are
// built before the lock is taken, so the audio thread waits only for the flush itself. Holding the
// lock from stop to start keeps processPeriod() from running on a stopped plug-in.
void SoakInstance::flushRandomValues(std::mt19937& random) {
    kithost::InputEventList in;
    const int count = 1 + int(random() % 3);
    for (int k = 0; k < count; ++k) {
        const clap_param_info& info = params_[random() % params_.size()];
        in.paramValue(0, info.id,
                      info.min_value +
                          (info.max_value - info.min_value) * double(random() % 10001) / 10000.0);
    }
    kithost::OutputEventList out;
    std::lock_guard guard(audio_);
    instance_->stopProcessing();
    instance_->flush(in, out);
    instance_->startProcessing();
}

void SoakInstance::serviceHost() {
    std::lock_guard guard(audio_);
    instance_->idle();
    // Added to the total before the record is cleared, so that each violation counts once.
    violations_ += host_.calls().threadViolations.size();
    host_.clearCalls();
}

}  // namespace soak
