/*
 * Synthesises a repeatable drum loop and moves sounds between memory and disk through libsndfile.
 * Samples stay interleaved from generator to file and back, so the library is given frame counts
 * while the vectors hold frames times channels. Failure shows as false from a write and as an
 * empty Sound from a read.
 */
#include "sound_files.h"

#include <cmath>
#include <random>

namespace rendertest {

Sound drumHits(int format, int channels, int sampleRate, int64_t frames) {
    Sound sound{format, channels, sampleRate, std::vector<float>(size_t(frames * channels))};
    std::mt19937 noise(7);
    // Whole frames between hits, 12000 at 48000 Hz; a rate below 4 would give 0 and break the
    // modulo below.
    const int64_t spacing = sampleRate / 4;
    double phase = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = double(i % spacing) / sampleRate;
        phase += 2.0 * M_PI * (60.0 + 400.0 * std::exp(-t / 0.02)) / sampleRate;
        const double tone = std::sin(phase) * std::exp(-t / 0.1);
        // Keeps 24 bits of the draw: 0 to 16777215 over 8388608, less 1, runs from -1 to just
        // under 1.
        const double hiss = (double(noise() >> 8) / double(1 << 23) - 1.0) * std::exp(-t / 0.01);
        for (int c = 0; c < channels; ++c)
            sound.samples[size_t(i * channels + c)] = float(0.4 * tone + (0.05 + 0.05 * c) * hiss);
    }
    return sound;
}

bool writeSound(const std::string& path, const Sound& sound) {
    SF_INFO info{};
    info.format = sound.format;
    info.channels = sound.channels;
    info.samplerate = sound.sampleRate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const bool written =
        sf_writef_float(file, sound.samples.data(), sound.frames()) == sound.frames();
    // The close stands first in the condition, so it runs even after a short write.
    return sf_close(file) == 0 && written;
}

Sound readSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    Sound sound{info.format, info.channels, info.samplerate, {}};
    if (info.frames == SF_COUNT_MAX) {  // a stream written in one pass: read to its end
        std::vector<float> block(size_t(4096 * info.channels));
        for (sf_count_t n; (n = sf_readf_float(file, block.data(), 4096)) > 0;)
            sound.samples.insert(sound.samples.end(), block.begin(),
                                 block.begin() + n * info.channels);
    } else {
        sound.samples.resize(size_t(info.frames * info.channels));
        if (sf_readf_float(file, sound.samples.data(), info.frames) != info.frames) sound = {};
    }
    sf_close(file);
    return sound;
}

}  // namespace rendertest
