// Renders a fixed programme of scenes through a dorv.clap and writes the
// output as raw little-endian float32 (left, right, per scene), so that two
// builds of the plug-in, on two systems, can be compared sample by sample:
//   render_raw PLUGIN OUT
//   render_raw --compare A B TOLERANCE   (exit 0 when every sample agrees)
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Renders seven scenes through the plug-in and stores the sound, or compares two stored files. For
// each scene, render opens a fresh instance, sets the frame 0 values with a flush, activates, then
// feeds two seconds of the synthetic drum loop in host-sized blocks and appends the left channel,
// then the right. The file has no header, so compare relies on both files coming from the same
// programme with the same scene order. The exit status is 0 for success or agreement, 1 for a
// failure or a difference, and 2 for wrong arguments.
constexpr clap_id kAmount = 0, kFrequency = 1, kPinch = 2, kDirection = 3, kHitsOnly = 4,
                  kSensitivity = 5, kMix = 6, kDelta = 7;

// frame counts from the start of the scene, not of a block; render turns it into an offset within
// the block that contains it.
struct Change {
    uint32_t frame;
    clap_id id;
    double value;
};

// Every parameter missing from changes keeps the plug-in's default, since no scene inherits an
// instance. block is the largest block; the last one of a scene may be shorter.
struct Scene {
    double rate;
    uint32_t block;
    std::vector<Change> changes;  // frame 0: before the first sample
};

// Kicks, snares and hats over a quiet tone: a drum loop from a fixed seed.
void drums(double rate, size_t frames, std::vector<float>& left, std::vector<float>& right) {
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    // The generator restarts here on every call, which makes the input repeatable. The seed must
    // not be 0: a xorshift state of 0 stays 0 for good.
    uint32_t noise = 0x12345678u;
    auto white = [&noise] {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        // Maps the 32-bit state to the range from -1 up to, but not including, 1; 0x80000000 gives
        // 0.
        return double(noise) / 2147483648.0 - 1.0;
    };
    // Eight hits a second: 6000 frames at 48000. At 44100 the 5512.5 is cut to 5512, so a
    // seventeenth hit begins 8 frames before the end of the 88200.
    const size_t step = size_t(rate * 0.125);
    for (size_t t = 0; t < frames; ++t) {
        const size_t hit = t / step, since = t % step;
        const double time = double(since) / rate;
        // The tone runs on t, not on the time since the hit, so its phase never jumps at a new
        // hit.
        double l = 0.02 * std::sin(2 * M_PI * 220 * double(t) / rate), r = l;
        // Each group of four hits goes kick, hat, snare, hat; hits 1 and 3 fall to the last
        // branch.
        if (hit % 4 == 0) {  // kick: falling sine
            const double v = std::exp(-time * 18) *
                             std::sin(2 * M_PI * (50 + 120 * std::exp(-time * 30)) * time);
            l += 0.8 * v, r += 0.8 * v;
        } else if (hit % 4 == 2) {  // snare: noise and a tone
            // white is drawn once per sample and shared by both channels, so left and right differ
            // only in level.
            const double v =
                std::exp(-time * 25) * (0.5 * white() + 0.3 * std::sin(2 * M_PI * 190 * time));
            l += v, r += 0.7 * v;
        } else {  // hat: short noise, right-heavy
            const double v = std::exp(-time * 90) * white();
            l += 0.2 * v, r += 0.35 * v;
        }
        left[t] = float(l);
        right[t] = float(r);
    }
}

// The order and rates here fix the file's layout: 760200 frames, so 1520400 floats. Adding or
// reordering a scene makes files rendered earlier incomparable. Within a scene, changes stand in
// frame order because render adds them to the event list as they come.
const std::vector<Scene>& programme() {
    static const std::vector<Scene> scenes = {
        {48000, 512, {}},
        {48000, 480, {{0, kAmount, 100}, {0, kFrequency, 200}, {0, kPinch, 0}}},
        {44100,
         333,
         {{0, kAmount, 70}, {0, kFrequency, 3000}, {0, kPinch, 90}, {0, kDirection, 1}}},
        {48000, 256, {{0, kHitsOnly, 1}, {0, kSensitivity, 80}, {0, kMix, 65}, {0, kAmount, 85}}},
        {48000, 1024, {{0, kDelta, 1}, {0, kAmount, 40}, {0, kFrequency, 8000}}},
        {96000, 4096, {{0, kAmount, 100}, {0, kFrequency, 12000}, {0, kPinch, 100}}},
        // Automation while playing: the filters glide between designs.
        {48000,
         512,
         {{0, kAmount, 20},
          {12000, kAmount, 100},
          {12000, kFrequency, 150},
          {30000, kDirection, 1},
          {41000, kFrequency, 5000},
          {52000, kHitsOnly, 1},
          {60000, kMix, 30},
          {77777, kPinch, 10}}},
    };
    return scenes;
}

int render(const char* pluginPath, const char* outPath) {
    std::string error;
    auto library = kithost::PluginLibrary::open(pluginPath, &error);
    if (!library) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    std::ofstream out(outPath, std::ios::binary);
    for (const Scene& scene : programme()) {
        // A new host and instance per scene keep filter state and parameters from leaking into the
        // next. The host is declared first so that it outlives the instance using it.
        kithost::Host host;
        auto dorv = kithost::Instance::open(*library, host, "io.tvq.dorv", &error);
        if (!dorv) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
        kithost::InputEventList settings;
        for (const Change& c : scene.changes)
            if (c.frame == 0) settings.paramValue(0, c.id, c.value);
        kithost::OutputEventList ignored;
        // The flush comes before activation, so the frame 0 settings are already in place when the
        // first sample is processed.
        if (!dorv->flush(settings, ignored) || !dorv->activate(scene.rate, 1, scene.block) ||
            !dorv->startProcessing())
            return std::fprintf(stderr, "cannot start the plug-in\n"), 1;

        const size_t frames = size_t(scene.rate * 2);
        std::vector<float> inL, inR, outL(frames), outR(frames);
        drums(scene.rate, frames, inL, inR);
        for (size_t start = 0; start < frames; start += scene.block) {
            // The last block takes what is left: 96000 frames in blocks of 512 end with one of
            // 256.
            const uint32_t n = uint32_t(std::min<size_t>(scene.block, frames - start));
            kithost::InputEventList events;
            // Picks the changes inside this block, each exactly once. With blocks of 512, frame
            // 12000 falls in the block starting at 11776 and becomes offset 224.
            for (const Change& c : scene.changes)
                if (c.frame > 0 && c.frame >= start && c.frame < start + n)
                    events.paramValue(uint32_t(c.frame - start), c.id, c.value);
            float* in[] = {inL.data() + start, inR.data() + start};
            float* outs[] = {outL.data() + start, outR.data() + start};
            if (dorv->process(in, outs, n, &events) == CLAP_PROCESS_ERROR)
                return std::fprintf(stderr, "process failed\n"), 1;
        }
        out.write(reinterpret_cast<const char*>(outL.data()), std::streamsize(frames * 4));
        out.write(reinterpret_cast<const char*>(outR.data()), std::streamsize(frames * 4));
    }
    // A stream stays failed after a failed open or write, so this one check answers for all the
    // scenes.
    return out.good() ? 0 : (std::fprintf(stderr, "cannot write %s\n", outPath), 1);
}

// A file that cannot be opened gives an empty vector, and one to three stray bytes at the end are
// dropped.
std::vector<float> readFloats(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / 4);
    std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(samples.size() * 4),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

int compare(const char* a, const char* b, double tolerance) {
    const std::vector<float> x = readFloats(a), y = readFloats(b);
    // Empty input counts as a failure, so two missing files do not pass as equal.
    if (x.empty() || x.size() != y.size())
        return std::fprintf(stderr, "%s and %s differ in length\n", a, b), 1;
    double worst = 0;
    size_t differing = 0, at = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double d = std::abs(double(x[i]) - double(y[i]));
        if (!(d <= worst) || std::isnan(x[i]) != std::isnan(y[i])) worst = d, at = i;
        // Counts every inexact match whatever the tolerance, so the report shows small drift even
        // when the comparison passes.
        differing += x[i] != y[i];
    }
    std::printf("%zu samples, %zu differ, largest difference %.3g at sample %zu\n", x.size(),
                differing, worst, at);
    return worst <= tolerance ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // atof yields 0 for text that is not a number, which is the strictest tolerance.
    if (argc == 5 && std::string(argv[1]) == "--compare")
        return compare(argv[2], argv[3], std::atof(argv[4]));
    if (argc == 3) return render(argv[1], argv[2]);
    std::fprintf(stderr, "usage: render_raw PLUGIN OUT | render_raw --compare A B TOLERANCE\n");
    return 2;
}
