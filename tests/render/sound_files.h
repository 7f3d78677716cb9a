// Audio files for the render tests, written and read whole with libsndfile.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rendertest {

struct Sound {
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved

    int64_t frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
    float at(int64_t frame, int channel) const {
        return samples[size_t(frame * channels + channel)];
    }
};

// Hits (a falling sine with a noise burst) every quarter second, a fixed
// seed, a different mix on each channel; peaks stay below -6 dBFS.
Sound drumHits(int format, int channels, int sampleRate, int64_t frames);

bool writeSound(const std::string& path, const Sound& sound);
// An empty Sound when the file cannot be read, or holds fewer frames than its
// header says.
Sound readSound(const std::string& path);

}  // namespace rendertest
