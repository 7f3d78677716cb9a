// dorv-soak: many instances of a CLAP plug-in processing in real time on a
// pool of audio threads, with random automation, while the main thread saves
// and loads their states, loads presets (files written from saved states, and
// the plug-in's own presets named with --preset) and flushes parameter values
// into them. Prints CPU use, memory and the number of output samples that
// were not finite, and fails when any was, or when memory grew after the
// warm-up. The plug-in's user presets are looked for in a scratch folder.
//
//   dorv-soak PLUGIN.clap [--instances N] [--seconds S] [--threads T]
//             [--block FRAMES] [--rate HZ] [--max-growth-kb KB] [--preset NAME]...
#include "process_usage.h"
#include "soak_instance.h"

#include "host/library.h"
#include "host/version_flag.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string plugin;
    uint32_t instances = 32;
    double seconds = 60;
    uint32_t threads = 4;
    uint32_t block = 256;
    double rate = 48000;
    // Growth of the resident set allowed from the end of the warm-up to the
    // end; negative: not checked (sanitizer builds keep freed memory).
    long long maxGrowthKb = 1024;
    std::vector<std::string> presets;
};

// Each option with a value takes the next argument through ++i. An unknown option, an option at
// the end without its value, or a second plug-in path falls through to the last branch and fails
// the parse.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--instances" && hasValue)
            o.instances = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--seconds" && hasValue)
            o.seconds = std::strtod(argv[++i], nullptr);
        else if (arg == "--threads" && hasValue)
            o.threads = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--block" && hasValue)
            o.block = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--rate" && hasValue)
            o.rate = std::strtod(argv[++i], nullptr);
        else if (arg == "--max-growth-kb" && hasValue)
            o.maxGrowthKb = std::strtoll(argv[++i], nullptr, 10);
        else if (arg == "--preset" && hasValue)
            o.presets.push_back(argv[++i]);
        else if (o.plugin.empty() && arg.rfind("--", 0) != 0)
            o.plugin = arg;
        else
            return false;
    }
    // Text that is not a number reads as 0, so "--instances x" is caught here along with a plain
    // 0.
    return !o.plugin.empty() && o.instances > 0 && o.threads > 0 && o.block > 0 && o.rate >= 8000 &&
           o.seconds > 0;
}

// Runs the instances i with i % threads == index, one period each per cycle,
// in real time; counts the cycles that finished late.
void audioThread(const std::vector<std::unique_ptr<soak::SoakInstance>>& instances, uint32_t index,
                 uint32_t threads, Clock::duration period, const std::atomic<bool>& stop,
                 std::atomic<uint64_t>& late) {
    auto deadline = Clock::now();
    while (!stop.load()) {
        // With 32 instances and 4 threads, thread 1 runs instances 1, 5, 9 and so on up to 29. No
        // instance falls to two audio threads, so they need no lock among themselves.
        for (size_t i = index; i < instances.size(); i += threads) instances[i]->processPeriod();
        deadline += period;
        const auto now = Clock::now();
        if (now > deadline) {
            ++late;
            // Starting again from now keeps one overrun from making the following cycles late too.
            // With a period of 5.33 ms, a first cycle of 7 ms counts once, and the next deadline
            // is 12.33 ms instead of 10.67 ms.
            deadline = now;
        } else {
            std::this_thread::sleep_until(deadline);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (kithost::printVersionIfAsked(argc, argv, "dorv-soak")) return 0;
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: dorv-soak PLUGIN.clap [--instances N] [--seconds S] [--threads T]\n"
                     "                 [--block FRAMES] [--rate HZ] [--max-growth-kb KB]\n"
                     "                 [--preset NAME]...\n");
        return 2;
    }
    // A thread whose index is not below the instance count would have nothing to run and would
    // only wake up and sleep.
    o.threads = std::min(o.threads, o.instances);

    // A scratch folder for the preset files, and as the user preset folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "dorv-soak.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "dorv-soak: no scratch folder\n");
        return 1;
    }
    const std::filesystem::path scratch = pattern;
    // This comes before the plug-in is loaded, so its code finds the variable set from the start,
    // and before the audio threads exist, since setenv must not run while other threads read the
    // environment.
    setenv("KIT_PRESETS", scratch.c_str(), 1);
    // Declared ahead of the library and the instances, so it is destroyed after them, on the early
    // returns below as well. The error_code overload keeps a failed removal from throwing out of
    // the destructor.
    struct RemoveScratch {
        std::filesystem::path path;
        ~RemoveScratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeScratch{scratch};

    std::string error;
    auto library = kithost::PluginLibrary::open(o.plugin, &error);
    if (!library) {
        std::fprintf(stderr, "dorv-soak: %s\n", error.c_str());
        return 1;
    }
    // Declared after `library`, so on an early return the instances are destroyed while the
    // library object still exists.
    std::vector<std::unique_ptr<soak::SoakInstance>> instances;
    for (uint32_t i = 0; i < o.instances; ++i) {
        auto instance = soak::SoakInstance::open(*library, 1000 + i, o.rate, o.block, &error);
        if (!instance) {
            std::fprintf(stderr, "dorv-soak: instance %u: %s\n", i, error.c_str());
            return 1;
        }
        instances.push_back(std::move(instance));
    }

    std::printf("dorv-soak: %u instances, %u audio threads, %u frames at %.0f Hz, %.0f s\n",
                o.instances, o.threads, o.block, o.rate, o.seconds);
    std::fflush(stdout);

    // The real-time length of one block: 256 frames at 48000 Hz last about 5.33 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(o.block) / o.rate));
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> late{0};
    const double cpuStart = soak::cpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> audio;
    // The threads hold references to `instances`, `stop` and `late`. The vector must not grow or
    // shrink until they are joined.
    for (uint32_t t = 0; t < o.threads; ++t)
        audio.emplace_back(audioThread, std::cref(instances), t, o.threads, period, std::cref(stop),
                           std::ref(late));

    // The main thread: state saves and loads (also of other instances' states
    // and of damaged texts), preset loads, params flushes, and the host's own
    // upkeep.
    std::mt19937 random(7);
    // Slots start empty and are filled by the save action. The load actions skip an empty slot, so
    // early in the run some rounds do nothing.
    std::vector<std::string> saved(64);
    std::vector<std::string> presetFiles;
    for (int i = 0; i < 8; ++i) {
        // The modulo gives eight files even with fewer instances: with three, they come from
        // instances 0, 1, 2, 0, 1, 2, 0, 1. The audio threads are already running at this point.
        const std::string text = instances[i % instances.size()]->saveState();
        presetFiles.push_back((scratch / ("soak " + std::to_string(i) + ".txt")).string());
        std::ofstream(presetFiles.back(), std::ios::binary) << text;
    }
    uint64_t saves = 0, loads = 0, refusedLoads = 0, flushes = 0, damagedLoads = 0;
    uint64_t presetLoads = 0, refusedPresets = 0, namedPresets = 0, refusedNamed = 0;
    // A run of 60 s warms up for 5 s, one of 12 s for 3 s.
    const double warmup = std::min(5.0, o.seconds / 4);
    soak::Memory afterWarmup;
    bool warm = false;
    auto lastService = start;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= o.seconds) break;
        if (!warm && elapsed >= warmup) {
            afterWarmup = soak::memory();
            warm = true;
        }
        soak::SoakInstance& instance = *instances[random() % instances.size()];
        // Out of 100 draws, about 35 save, 30 load a saved state, 10 load a preset, 10 load a
        // damaged text and 15 flush values.
        const uint32_t action = random() % 100;
        if (action < 35) {
            saved[random() % saved.size()] = instance.saveState();
            ++saves;
        } else if (action < 65) {
            const std::string& text = saved[random() % saved.size()];
            if (!text.empty()) {
                ++loads;
                // These texts are complete states from saveState(), so a single refusal fails the
                // run at the end.
                if (!instance.loadState(text)) ++refusedLoads;
            }
        } else if (action < 75) {
            // Without --preset, all the preset loads use the files. With it, about half of them go
            // by name.
            if (!o.presets.empty() && random() % 2) {
                ++namedPresets;
                if (!instance.loadPresetNamed(o.presets[random() % o.presets.size()]))
                    ++refusedNamed;
            } else {
                ++presetLoads;
                if (!instance.loadPresetFile(presetFiles[random() % presetFiles.size()]))
                    ++refusedPresets;
            }
        } else if (action < 85) {
            // Cut short or without its header: loads what it can, or is refused.
            std::string text = saved[random() % saved.size()];
            if (!text.empty()) {
                // The new length is between 0 and size - 1, so at least one byte is lost. The
                // check above also keeps the modulo from dividing by zero. The result of the load
                // is not counted, since a refusal is a valid answer here.
                text.resize(random() % text.size());
                instance.loadState(text);
                ++damagedLoads;
            }
        } else {
            instance.flushRandomValues(random);
            ++flushes;
        }
        // At most about ten times a second, however short the actions are. A slow action delays
        // the round for all instances.
        if (Clock::now() - lastService > std::chrono::milliseconds(100)) {
            for (auto& each : instances) each->serviceHost();
            lastService = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    // The totals below are summed only after the join, when no audio thread can still be adding to
    // them.
    for (auto& t : audio) t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = soak::cpuSeconds() - cpuStart;
    const soak::Memory final = soak::memory();
    // If no pass of the loop fell between the warm-up and the end, there is no earlier reading;
    // using the final one makes the growth 0.
    if (!warm) afterWarmup = final;

    uint64_t nonFinite = 0, frames = 0, violations = 0, processErrors = 0;
    double processTime = 0;
    for (auto& each : instances) {
        each->serviceHost();
        nonFinite += each->nonFiniteSamples();
        frames += each->framesProcessed();
        processTime += each->processSeconds();
        violations += each->threadViolations();
        processErrors += each->processErrors();
    }
    // This is the sum over all instances: 32 instances running for 60 s give about 1920 s. It is
    // divided by the instance count where the time per instance is printed.
    const double audioSeconds = double(frames) / o.rate;
    // Both values are made signed before the subtraction, so memory that shrank shows as a
    // negative growth.
    const long long growthKb = (long long) final.residentKb - (long long)afterWarmup.residentKb;

    std::printf("time            %.1f s, %.1f s of audio per instance, %llu late cycles\n", wall,
                audioSeconds / o.instances, (unsigned long long)late.load());
    // The first figure can exceed 100, as several threads add up: 90 CPU seconds in 60 s are 150 %
    // of one core. The process() figure divides summed time by summed audio, which already makes
    // it an average per instance. The lower bound of 1e-9 avoids a division by zero when no frames
    // were processed.
    std::printf(
        "cpu             %.1f %% of one core (%.2f %% per instance); process() %.2f %% "
        "of real time per instance\n",
        100 * cpu / wall, 100 * cpu / wall / o.instances,
        100 * processTime / std::max(audioSeconds, 1e-9));
    std::printf("memory          peak %llu kB, after warm-up %llu kB, final %llu kB (%+lld kB)\n",
                (unsigned long long) final.peakKb, (unsigned long long)afterWarmup.residentKb,
                (unsigned long long) final.residentKb, growthKb);
    std::printf(
        "main thread     %llu saves, %llu loads (%llu refused), %llu damaged loads, "
        "%llu flushes\n",
        (unsigned long long)saves, (unsigned long long)loads, (unsigned long long)refusedLoads,
        (unsigned long long)damagedLoads, (unsigned long long)flushes);
    std::printf(
        "presets         %llu file loads (%llu refused), %llu loads by name (%llu "
        "refused)\n",
        (unsigned long long)presetLoads, (unsigned long long)refusedPresets,
        (unsigned long long)namedPresets, (unsigned long long)refusedNamed);
    std::printf("not reachable   undo, redo and A/B (editor commands; CLAP offers none)\n");
    std::printf("non-finite      %llu samples\n", (unsigned long long)nonFinite);

    // Every check runs, so one run can print several FAILED lines. Late cycles and presets refused
    // by name are only reported above and do not change the exit code.
    bool ok = true;
    auto problem = [&ok](const char* what) {
        std::printf("FAILED: %s\n", what);
        ok = false;
    };
    if (nonFinite > 0) problem("output samples that are not finite");
    if (refusedLoads > 0) problem("a saved state was refused");
    if (refusedPresets > 0) problem("a preset file of a saved state was refused");
    if (processErrors > 0) problem("process reported an error");
    if (violations > 0) problem("main-thread host calls made off the main thread");
    // The limit itself is allowed: with the default, a growth of 1024 kB passes and 1025 kB fails.
    if (o.maxGrowthKb >= 0 && growthKb > o.maxGrowthKb) problem("memory grew after the warm-up");
    // The instances go while the plug-in library they came from is still open.
    instances.clear();
    return ok ? 0 : 1;
}
