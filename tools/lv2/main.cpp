// dorv-lv2-ttl PLUGIN.clap BUNDLE_DIR NAME: writes the Turtle of an LV2
// bundle (manifest.ttl, NAME.ttl, presets.ttl) from what the CLAP plug-in in
// PLUGIN.clap reports through our host, for the binary NAME.so. The presets
// are the plug-in's own, as its preset discovery lists them, each loaded for
// its values. Any error prints one line and exits with status 1.
#include "plugin_model.h"
#include "turtle.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/preset_indexer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return bool(file.flush());
}

// The load keys of the plug-in's own presets (not files), in the order its
// preset discovery providers list them; nothing, with one line in *error,
// when a provider does not start.
std::optional<std::vector<std::string>> pluginPresets(const kithost::PluginLibrary& library,
                                                      const std::string& pluginId,
                                                      std::string* error) {
    std::vector<std::string> keys;
    const kithost::PresetPluginId id{"clap", pluginId};
    for (const auto* provider : kithost::PresetIndexer::providers(library)) {
        auto indexer =
            kithost::PresetIndexer::open(library, provider->id ? provider->id : "", error);
        if (!indexer) return std::nullopt;
        const kithost::PresetMetadata listed =
            indexer->metadata(KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr);
        for (const kithost::PresetInfo& p : listed.presets)
            if (p.loadKey && std::ranges::find(p.pluginIds, id) != p.pluginIds.end())
                keys.push_back(*p.loadKey);
    }
    return keys;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "dorv-lv2-ttl: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: dorv-lv2-ttl PLUGIN.clap BUNDLE_DIR NAME");
    const std::string bundle = argv[2], name = argv[3];
    std::string error;
    auto library = kithost::PluginLibrary::open(argv[1], &error);
    if (!library) return fail(error);
    const clap_plugin_descriptor* d = library->descriptor(0);
    if (!d) return fail("the plug-in file holds no plug-in");
    kithost::Host host;
    auto plugin = kithost::Instance::open(*library, host, d->id, &error);
    if (!plugin) return fail(error);
    auto model = lv2ttl::describe(*plugin, &error);
    if (!model) return fail(error);
    const auto presets = pluginPresets(*library, d->id, &error);
    if (!presets) return fail(error);
    if (!lv2ttl::addPresets(*plugin, *presets, *model, &error)) return fail(error);
    const struct {
        std::string file, text;
    } files[] = {
        {"manifest.ttl", lv2ttl::manifestTtl(*model, name)},
        {name + ".ttl", lv2ttl::pluginTtl(*model, name)},
        {"presets.ttl", lv2ttl::presetsTtl(*model)},
    };
    for (const auto& f : files)
        if (!writeFile(bundle + "/" + f.file, f.text))
            return fail("cannot write " + bundle + "/" + f.file);
    return 0;
}
