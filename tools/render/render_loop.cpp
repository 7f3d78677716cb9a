/*
 * Pulls blocks from the reader, spreads the interleaved frames over one buffer per channel, runs
 * the plug-in and interleaves its output for the writer. Two counters drive the loop: `fed` is the
 * position on the input side, `written` that on the output side, and they drift apart by the
 * latency. Once the file is used up, silence is fed until the delayed tail has come out.
 */
#include "render_loop.h"

#include <algorithm>
#include <vector>

namespace render {

uint32_t mainChannels(const kithost::Instance& plugin, bool isInput) {
    if (plugin.audioPortCount(isInput) == 0) return 0;
    std::optional<clap_audio_port_info> port = plugin.audioPortInfo(0, isInput);
    return port ? port->channel_count : 0;
}

bool renderFile(kithost::Instance& plugin, SoundReader& in, SoundWriter& out, uint32_t block,
                const std::function<void(int64_t)>& progress, std::string* error) {
    const uint32_t fileChannels = uint32_t(in.format().channels);
    const uint32_t inChannels = mainChannels(plugin, true);
    const uint32_t outChannels = mainChannels(plugin, false);
    if (!plugin.activate(in.format().sampleRate, 1, block) || !plugin.startProcessing()) {
        *error = "the plug-in refused to start at " + std::to_string(in.format().sampleRate) +
                 " Hz with blocks of " + std::to_string(block) + " frames";
        return false;
    }
    // CLAP defines the latency only for an active plug-in, so it is asked after activate().
    const int64_t latency = plugin.latency().value_or(0);

    std::vector<float> fileFrames(size_t(block) * fileChannels);
    std::vector<float> outFrames(size_t(block) * outChannels);
    std::vector<std::vector<float>> inBuffers(inChannels, std::vector<float>(block));
    std::vector<std::vector<float>> outBuffers(outChannels, std::vector<float>(block));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : inBuffers) inPointers.push_back(b.data());
    for (auto& b : outBuffers) outPointers.push_back(b.data());

    int64_t total = in.frames();
    int64_t fed = 0;      // frames handed to the plug-in
    int64_t written = 0;  // frames written to `out`
    bool inputEnded = false;
    while (written < total) {
        // With 1000 frames, a latency of 100 and blocks of 512, the rounds feed 512, 512 and 76
        // frames and write 412, 512 and 76.
        const uint32_t frames = uint32_t(std::min<int64_t>(block, total + latency - fed));
        const int64_t wanted = inputEnded ? 0 : std::min<int64_t>(frames, total - fed);
        const int64_t got = wanted > 0 ? in.read(fileFrames.data(), wanted, error) : 0;
        if (got < 0) return false;
        if (got < wanted) {  // the file holds fewer frames than its header says
            // Lowering `total` also shortens the output: if the header says 1000 frames and 700
            // can be read, 700 are written.
            total = fed + got;
            inputEnded = true;
        }
        for (uint32_t c = 0; c < inChannels; ++c) {
            // A file that is not mono needs at least inChannels channels, because c indexes into
            // its frame.
            const uint32_t source = fileChannels == 1 ? 0 : c;
            for (int64_t i = 0; i < got; ++i)
                inBuffers[c][size_t(i)] = fileFrames[size_t(i) * fileChannels + source];
            std::fill(inBuffers[c].begin() + got, inBuffers[c].begin() + frames, 0.0f);
        }

        if (plugin.process(inPointers, outPointers, frames) == CLAP_PROCESS_ERROR) {
            *error = "the plug-in failed to process";
            return false;
        }

        // The first `latency` frames out are the plug-in's delay, not the file.
        const int64_t skip = std::clamp<int64_t>(latency - fed, 0, frames);
        const int64_t keep = std::min<int64_t>(frames - skip, total - written);
        fed += frames;
        // A block that lies wholly within the latency writes nothing, but `fed` has already moved
        // on, so the loop still advances.
        if (keep <= 0) continue;
        for (int64_t i = 0; i < keep; ++i)
            for (uint32_t c = 0; c < outChannels; ++c)
                outFrames[size_t(i) * outChannels + c] = outBuffers[c][size_t(skip + i)];
        if (!out.write(outFrames.data(), keep, error)) return false;
        written += keep;
        if (progress) progress(written);
    }
    plugin.stopProcessing();
    plugin.deactivate();
    return true;
}

}  // namespace render
