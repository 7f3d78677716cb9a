// dorv-render: renders an audio file through a CLAP plug-in (by default the
// dorv.clap found along CLAP's search path). See usage() in options.cpp.
#include "options.h"
#include "plugin_settings.h"
#include "progress.h"
#include "render_loop.h"
#include "sound_file.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/plugin_search.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// Returns the exit status, so a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "dorv-render: %s\n", message.c_str());
    return 1;
}

// Does the whole job and returns the exit status. The cheap checks come first: the input is opened
// before the plug-in is loaded, and the output is created only once the channels fit and the
// settings are applied.
int run(int argc, char** argv) {
    std::string error;
    std::optional<render::Options> options = render::parseOptions(argc, argv, &error);
    if (!options) return fail(error);
    if (options->help) {
        std::fputs(render::usage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("dorv-render " DORV_VERSION);
        return 0;
    }

    std::unique_ptr<render::SoundReader> in = render::SoundReader::open(options->input, &error);
    if (!in) return fail(error);

    const std::string pluginPath =
        kithost::choosePlugin(options->plugin, render::kDefaultPlugin, &error);
    if (pluginPath.empty()) return fail(error);
    std::unique_ptr<kithost::PluginLibrary> library =
        kithost::PluginLibrary::open(pluginPath, &error);
    if (!library) return fail(error);
    if (options->verbose) std::fprintf(stderr, "dorv-render: loaded %s\n", pluginPath.c_str());
    const clap_plugin_descriptor* descriptor = library->descriptor(0);
    if (!descriptor || !descriptor->id) return fail("\"" + pluginPath + "\" holds no plug-in");
    // The library and host are declared before the plug-in, so they are destroyed after it; the
    // instance needs both while it lives.
    kithost::Host host;
    std::unique_ptr<kithost::Instance> plugin =
        kithost::Instance::open(*library, host, descriptor->id, &error);
    if (!plugin) return fail(error);

    const uint32_t inChannels = render::mainChannels(*plugin, true);
    const uint32_t outChannels = render::mainChannels(*plugin, false);
    const int fileChannels = in->format().channels;
    if (inChannels == 0 || outChannels == 0)
        return fail("the plug-in has no main audio input and output");
    // Mono is accepted for any plug-in, otherwise the counts must match: with two plug-in inputs,
    // a file of 1 or 2 channels passes and one of 6 is refused.
    if (fileChannels != 1 && uint32_t(fileChannels) != inChannels)
        return fail("\"" + options->input + "\" has " + std::to_string(fileChannels) +
                    " channels; the plug-in takes 1 or " + std::to_string(inChannels));

    if (!render::applySettings(*plugin, *options, &error)) return fail(error);
    plugin->setRenderMode(KIT_CLAP_RENDER_OFFLINE);

    // Keeps the input's format and changes only the channel count, so a mono file through a stereo
    // plug-in comes out as stereo.
    render::SoundFormat format = in->format();
    format.channels = int(outChannels);
    std::unique_ptr<render::SoundWriter> out =
        render::SoundWriter::create(options->output, format, &error);
    if (!out) return fail(error);

    bool rendered = false;
    {  // the bar's line is cleared before any message
        render::ProgressBar bar(in->frames());
        rendered = render::renderFile(
            *plugin, *in, *out, options->block, [&bar](int64_t done) { bar.update(done); }, &error);
    }
    if (!rendered) return fail(error);
    // Reached only after a complete render; an earlier return drops the writer without a commit.
    if (!out->commit(&error)) return fail(error);
    return 0;
}

}  // namespace

// Exceptions from the standard library, such as a failed allocation, end like other errors: one
// line and status 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
