// Audio files for the Ardour test:
//   ardour_audio input DIR            DIR/in%L.wav, DIR/in%R.wav (the region's
//                                     two mono sources) and DIR/in.wav (stereo)
//   ardour_audio render IN OUT V...   OUT: IN through build/dorv.clap in our
//                                     own CLAP host, the eight parameters at
//                                     the plain values V (in table order)
//   ardour_audio compare A B          prints the largest sample difference
//                                     and the RMS of the difference
// All files are 32-bit float WAV at 48 kHz.
#include "host/event_list.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Makes, processes and measures WAV files as three subcommands that share data through files on
// disk. input synthesises a fixed two-second stereo signal and writes it both as two mono files
// and as one stereo file; render streams a stereo file through the plug-in block by block and
// writes the result; compare reduces two files of equal shape to two numbers. Audio carries the
// interleaved samples between read, write and the processing loops. The exit status is 0 on
// success, 1 when a step fails and 2 for a bad command line.
constexpr int kRate = 48000;
constexpr size_t kFrames = 2 * kRate;

// Interleaved frames of `channels` channels.
struct Audio {
    int channels = 0;
    std::vector<float> samples;
    // With zero channels this returns 0 instead of dividing by zero, so a default Audio counts as
    // empty.
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

bool write(const std::string& path, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // sf_writef_float counts in frames, not samples, so its result is compared with frames() to
    // catch a short write.
    const sf_count_t n = sf_writef_float(f, audio.samples.data(), sf_count_t(audio.frames()));
    sf_close(f);
    return n == sf_count_t(audio.frames());
}

bool read(const std::string& path, Audio& audio) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    audio.channels = info.channels;
    // sf_open has filled info from the file's header. The buffer needs one float per channel and
    // frame: 96000 stereo frames take 192000.
    audio.samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t n = sf_readf_float(f, audio.samples.data(), info.frames);
    sf_close(f);
    return n == info.frames;
}

// Drum-like hits (a falling sine burst with a click) every 375 ms, silent for
// the first 100 ms and the last 200 ms so region fades change nothing.
Audio input() {
    Audio a;
    a.channels = 2;
    a.samples.assign(kFrames * 2, 0.0f);
    uint32_t noise = 12345;
    // Sound covers frames 4800 to 86399. Hits start 18000 frames apart, so there are five; the
    // fifth is cut after 9600 frames, when its envelope has fallen to exp(-3.6), about 0.027.
    for (size_t i = 4800; i + 9600 < kFrames; ++i) {
        const double t = double((i - 4800) % 18000) / kRate;
        const double body =
            std::exp(-t * 18.0) * std::sin(2.0 * M_PI * (60.0 + 140.0 * std::exp(-t * 30.0)) * t);
        // Unsigned arithmetic wraps by definition and the seed is fixed, so repeated runs get the
        // same noise. Its top 24 bits, scaled and shifted, give a value from -0.5 up to just below
        // 0.5.
        noise = noise * 1664525u + 1013904223u;
        const double click = std::exp(-t * 400.0) * (double(noise >> 8) / double(1 << 24) - 0.5);
        // The body has a different gain in each channel and the click an opposite sign, so the two
        // channels can be told apart.
        a.samples[2 * i] = float(0.6 * body + 0.5 * click);
        a.samples[2 * i + 1] = float(0.5 * body - 0.4 * click);
    }
    return a;
}

int makeInput(const std::string& dir) {
    const Audio a = input();
    Audio left{1, {}}, right{1, {}};
    for (size_t i = 0; i < a.frames(); ++i) {
        left.samples.push_back(a.samples[2 * i]);
        right.samples.push_back(a.samples[2 * i + 1]);
    }
    if (!write(dir + "/in%L.wav", left) || !write(dir + "/in%R.wav", right) ||
        !write(dir + "/in.wav", a)) {
        std::fprintf(stderr, "cannot write the input files in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

int render(const std::string& inPath, const std::string& outPath, char** values, int count) {
    Audio in;
    if (!read(inPath, in) || in.channels != 2) {
        std::fprintf(stderr, "cannot read %s\n", inPath.c_str());
        return 1;
    }
    std::string error;
    auto library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
    kithost::Host host;
    auto dorv = library ? kithost::Instance::open(*library, host, "io.tvq.dorv", &error) : nullptr;
    if (!dorv) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    kithost::InputEventList settings;
    // The position on the command line doubles as the parameter id, 0 to 7. The flush comes before
    // activation, so the settings are handed over ahead of the first block.
    for (int i = 0; i < count; ++i) settings.paramValue(0, uint32_t(i), std::atof(values[i]));
    kithost::OutputEventList ignored;
    dorv->flush(settings, ignored);
    constexpr uint32_t kBlock = 512;
    if (!dorv->activate(kRate, 1, kBlock) || !dorv->startProcessing()) return 1;
    // The output is exactly as long as the input; nothing is rendered past the last input frame.
    Audio out{2, std::vector<float>(in.samples.size())};
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), or_(kBlock);
    for (size_t start = 0; start < in.frames(); start += kBlock) {
        // The last block may be short: 96000 frames make 187 blocks of 512 and one of 256.
        const uint32_t n = uint32_t(std::min<size_t>(kBlock, in.frames() - start));
        for (uint32_t i = 0; i < n; ++i) {
            l[i] = in.samples[2 * (start + i)];
            r[i] = in.samples[2 * (start + i) + 1];
        }
        float* ins[] = {l.data(), r.data()};
        float* outs[] = {ol.data(), or_.data()};
        dorv->process(ins, outs, n);
        for (uint32_t i = 0; i < n; ++i) {
            out.samples[2 * (start + i)] = ol[i];
            out.samples[2 * (start + i) + 1] = or_[i];
        }
    }
    dorv->stopProcessing();
    dorv->deactivate();
    return write(outPath, out) ? 0 : 1;
}

// The exit status tells whether the files could be compared, not whether they match: differing
// samples still return 0, and the caller judges the printed numbers.
int compare(const std::string& aPath, const std::string& bPath) {
    Audio a, b;
    if (!read(aPath, a) || !read(bPath, b)) {
        std::fprintf(stderr, "cannot read %s or %s\n", aPath.c_str(), bPath.c_str());
        return 1;
    }
    if (a.channels != b.channels || a.frames() != b.frames()) {
        std::fprintf(stderr, "%s and %s differ in shape: %d x %zu against %d x %zu\n",
                     aPath.c_str(), bPath.c_str(), a.channels, a.frames(), b.channels, b.frames());
        return 1;
    }
    double largest = 0.0, sum = 0.0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const double d = double(a.samples[i]) - double(b.samples[i]);
        largest = std::max(largest, std::fabs(d));
        sum += d * d;
    }
    std::printf("%.9g %.9g\n", largest,
                a.samples.empty() ? 0.0 : std::sqrt(sum / double(a.samples.size())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "input" && argc == 3) return makeInput(argv[2]);
    // Twelve arguments are the program name, the command, two paths and eight values, so argv + 4
    // is the first value.
    if (command == "render" && argc == 12) return render(argv[2], argv[3], argv + 4, 8);
    if (command == "compare" && argc == 4) return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: ardour_audio input DIR | render IN OUT V1..V8 | compare A B\n");
    return 2;
}
