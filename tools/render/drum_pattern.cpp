// dorv-drums OUT.wav: writes two bars of a drum pattern at 120 bpm (kick,
// snare and hi-hat made from sines and noise), 48 kHz stereo 24-bit WAV. The
// noise has a fixed seed, so every run writes the same file.
#include "sound_file.h"

#include "host/version_flag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kTempo = 120.0;
constexpr int kSteps = 32;  // sixteenth notes in two bars of 4/4
constexpr int kStepFrames = int(kRate * 60.0 / kTempo / 4.0);
constexpr double kPi = 3.14159265358979323846;

struct Hit {
    int step;
    double level;
};

constexpr Hit kKicks[] = {{0, 1.0}, {8, 1.0}, {10, 0.8}, {16, 1.0}, {24, 1.0}, {27, 0.7}};
constexpr Hit kSnares[] = {{4, 0.9}, {12, 0.9}, {20, 0.9}, {28, 0.9}, {31, 0.35}};

// White noise in [-1, 1) from the raw generator output, the same on every platform.
class Noise {
  public:
    double next() { return double(generator_() >> 8) / double(1 << 23) - 1.0; }

  private:
    std::mt19937 generator_{0x5eed};
};

struct Stereo {
    std::vector<double> left, right;
    explicit Stereo(size_t frames) : left(frames), right(frames) {}

    // Adds `voice` (one sample per call, `seconds` long) at `frame`, panned (-1 left, 1 right).
    template <class Voice>
    void add(int frame, double seconds, double level, double pan, Voice voice) {
        const double l = level * std::sqrt(0.5 * (1.0 - pan));
        const double r = level * std::sqrt(0.5 * (1.0 + pan));
        const int length = int(seconds * kRate);
        for (int i = 0; i < length && size_t(frame + i) < left.size(); ++i) {
            const double s = voice(double(i) / kRate);
            left[size_t(frame + i)] += l * s;
            right[size_t(frame + i)] += r * s;
        }
    }
};

void addKick(Stereo& out, int frame, double level, Noise& noise) {
    double phase = 0.0;
    out.add(frame, 0.5, level, 0.0, [&](double t) {
        const double frequency = 45.0 + 110.0 * std::exp(-t / 0.035);
        phase += 2.0 * kPi * frequency / kRate;
        const double click = t < 0.002 ? 0.3 * noise.next() : 0.0;
        return std::sin(phase) * std::exp(-t / 0.28) + click;
    });
}

void addSnare(Stereo& out, int frame, double level, Noise& noise) {
    double previous = 0.0;
    out.add(frame, 0.35, level, -0.15, [&](double t) {
        const double n = noise.next();
        const double bright = n - 0.6 * previous;  // tilt the noise towards the highs
        previous = n;
        const double tone = 0.5 * std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.08);
        return tone + 0.6 * bright * std::exp(-t / 0.12);
    });
}

void addHat(Stereo& out, int frame, double level, double length, Noise& noise) {
    double previous = 0.0;
    out.add(frame, length * 4.0, level, 0.35, [&](double t) {
        const double n = noise.next();
        const double hiss = n - previous;  // first difference: mostly above 6 kHz
        previous = n;
        return 0.5 * hiss * std::exp(-t / length);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (kithost::printVersionIfAsked(argc, argv, "dorv-drums")) return 0;
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "Usage: dorv-drums OUT.wav\n"
                     "Writes two bars of drums at 120 bpm as a 48 kHz stereo 24-bit WAV file.\n");
        return argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") ? 0
                                                                                               : 1;
    }

    Noise noise;
    Stereo mix(size_t(kSteps) * kStepFrames);
    for (const Hit& kick : kKicks) addKick(mix, kick.step * kStepFrames, kick.level, noise);
    for (const Hit& snare : kSnares) addSnare(mix, snare.step * kStepFrames, snare.level, noise);
    for (int step = 0; step < kSteps; ++step) {
        const bool offbeat = step % 4 == 2;
        const bool roll = step >= 28;  // sixteenths into the second bar's last beat
        if (step % 2 == 0 || roll)
            addHat(mix, step * kStepFrames, offbeat ? 0.6 : 0.4,
                   offbeat && step == 14 ? 0.12 : 0.03, noise);
    }

    // Peak at -6 dBFS: the all-pass chain raises peaks, so leave it room.
    double peak = 0.0;
    for (size_t i = 0; i < mix.left.size(); ++i)
        peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
    const double gain = peak > 0.0 ? std::pow(10.0, -6.0 / 20.0) / peak : 1.0;
    std::vector<float> frames(mix.left.size() * 2);
    for (size_t i = 0; i < mix.left.size(); ++i) {
        frames[2 * i] = float(mix.left[i] * gain);
        frames[2 * i + 1] = float(mix.right[i] * gain);
    }

    std::string error;
    auto out =
        render::SoundWriter::create(argv[1], {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, kRate}, &error);
    if (!out || !out->write(frames.data(), int64_t(mix.left.size()), &error) ||
        !out->commit(&error)) {
        std::fprintf(stderr, "dorv-drums: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
