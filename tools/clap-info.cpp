// clap-info PATH.clap: loads a CLAP plug-in file the way a host does and
// prints what it offers: entry version, descriptors, for each plug-in its
// parameters, ports, latency and extensions, and the presets its preset
// discovery providers list. Exits non-zero with one line on stderr when the
// file or a plug-in in it cannot be used.
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/preset_indexer.h"
#include "host/version_flag.h"

#include "clap_extras.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using kithost::Host;
using kithost::Instance;
using kithost::PluginLibrary;

// Plug-in extensions worth reporting.
constexpr const char* kPluginExtensions[] = {
    CLAP_EXT_PARAMS,
    CLAP_EXT_STATE,
    CLAP_EXT_AUDIO_PORTS,
    CLAP_EXT_NOTE_PORTS,
    CLAP_EXT_LATENCY,
    CLAP_EXT_GUI,
    CLAP_EXT_TIMER_SUPPORT,
    KIT_CLAP_EXT_RENDER,
    KIT_CLAP_EXT_PRESET_LOAD,
    KIT_CLAP_EXT_CONTEXT_MENU,
    KIT_CLAP_EXT_CONTEXT_MENU_COMPAT,
    KIT_CLAP_EXT_REMOTE_CONTROLS,
    KIT_CLAP_EXT_PARAM_INDICATION,
    "clap.audio-ports-config",
    "clap.note-name",
    "clap.tail",
    "clap.voice-info",
    "clap.thread-pool",
    "clap.posix-fd-support",
};

// One bit of a flag word and the word printed for it. flagText() prints names in table order, not
// in bit order.
struct FlagName {
    uint32_t flag;
    const char* name;
};

// A bit with no entry here is not lost: flagText() prints it as hexadecimal.
constexpr FlagName kParamFlags[] = {
    {CLAP_PARAM_IS_STEPPED, "stepped"},
    {CLAP_PARAM_IS_PERIODIC, "periodic"},
    {CLAP_PARAM_IS_HIDDEN, "hidden"},
    {CLAP_PARAM_IS_READONLY, "readonly"},
    {CLAP_PARAM_IS_BYPASS, "bypass"},
    {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
    {CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID, "automatable-per-note-id"},
    {CLAP_PARAM_IS_AUTOMATABLE_PER_KEY, "automatable-per-key"},
    {CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL, "automatable-per-channel"},
    {CLAP_PARAM_IS_AUTOMATABLE_PER_PORT, "automatable-per-port"},
    {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
    {CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID, "modulatable-per-note-id"},
    {CLAP_PARAM_IS_MODULATABLE_PER_KEY, "modulatable-per-key"},
    {CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL, "modulatable-per-channel"},
    {CLAP_PARAM_IS_MODULATABLE_PER_PORT, "modulatable-per-port"},
    {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
    {CLAP_PARAM_IS_ENUM, "enum"},
};

constexpr FlagName kAudioPortFlags[] = {
    {CLAP_AUDIO_PORT_IS_MAIN, "main"},
    {CLAP_AUDIO_PORT_SUPPORTS_64BITS, "supports-64bits"},
    {CLAP_AUDIO_PORT_PREFERS_64BITS, "prefers-64bits"},
    {CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, "requires-common-sample-size"},
};

constexpr FlagName kPresetFlags[] = {
    {KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "factory"},
    {KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "user"},
    {KIT_CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT, "demo"},
    {KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE, "favourite"},
};

// Names the known bits, clearing each one from the local copy of flags, and prints what is left as
// one hexadecimal number. With kAudioPortFlags, 0x13 gives "main supports-64bits 0x10", 0x10 alone
// gives "0x10" and 0 gives "none".
template <size_t N>
std::string flagText(uint32_t flags, const FlagName (&names)[N]) {
    std::string text;
    for (const FlagName& f : names) {
        if (!(flags & f.flag)) continue;
        if (!text.empty()) text += ' ';
        text += f.name;
        flags &= ~f.flag;
    }
    if (flags) {
        // Enough for the longest case, a space, "0x", eight digits and the closing null: 12
        // characters.
        char rest[24];
        std::snprintf(rest, sizeof(rest), "%s0x%x", text.empty() ? "" : " ", flags);
        text += rest;
    }
    return text.empty() ? "none" : text;
}

// Covers both null and empty strings, so optional descriptor fields can go straight to %s, which
// must not be given a null pointer.
const char* orNone(const char* s) {
    return s && *s ? s : "(none)";
}

// Returns the exit code 1, so callers in main() can write the message and leave in one statement.
// Wrong usage has its own code, 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "clap-info: error: %s\n", message.c_str());
    return 1;
}

void printDescriptor(const clap_plugin_descriptor& d) {
    std::printf("  name: %s\n", orNone(d.name));
    std::printf("  vendor: %s\n", orNone(d.vendor));
    std::printf("  version: %s\n", orNone(d.version));
    std::printf("  descriptor CLAP version: %u.%u.%u\n", d.clap_version.major, d.clap_version.minor,
                d.clap_version.revision);
    std::printf("  url: %s\n", orNone(d.url));
    std::printf("  manual: %s\n", orNone(d.manual_url));
    std::printf("  support: %s\n", orNone(d.support_url));
    std::printf("  description: %s\n", orNone(d.description));
    std::printf("  features:");
    // The feature list is an array ended by a null pointer. The array itself may be null too,
    // which prints an empty list.
    for (const char* const* f = d.features; f && *f; ++f) std::printf(" %s", *f);
    std::printf("\n");
}

// A parameter that cannot be read gets a line of its own and the loop goes on, so the indices
// still match the plug-in's.
void printParams(const Instance& instance) {
    const uint32_t count = instance.paramCount();
    std::printf("  parameters: %u\n", count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto info = instance.paramInfo(i);
        if (!info) {
            std::printf("    [%u] (get_info failed)\n", i);
            continue;
        }
        // The plug-in's own wording of the default value; without one, the line below says "no
        // text".
        const auto text = instance.valueToText(info->id, info->default_value);
        std::printf("    [%u] id %u \"%s\"", i, info->id, info->name);
        if (info->module[0]) std::printf(" module \"%s\"", info->module);
        // The strings built in the arguments live until the end of this statement, so their
        // c_str() pointers hold while printf runs.
        std::printf(" range [%g, %g] default %g (%s) flags %s\n", info->min_value, info->max_value,
                    info->default_value, text ? ("\"" + *text + "\"").c_str() : "no text",
                    flagText(info->flags, kParamFlags).c_str());
    }
}

// Called once for inputs and once for outputs. A count of 0 is still printed, unlike in
// printNotePorts().
void printAudioPorts(const Instance& instance, bool isInput) {
    const uint32_t count = instance.audioPortCount(isInput);
    std::printf("  audio %s: %u\n", isInput ? "inputs" : "outputs", count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto info = instance.audioPortInfo(i, isInput);
        if (!info) {
            std::printf("    [%u] (get failed)\n", i);
            continue;
        }
        std::printf("    [%u] id %u \"%s\" %u channels, type %s, flags %s", i, info->id, info->name,
                    info->channel_count, orNone(info->port_type),
                    flagText(info->flags, kAudioPortFlags).c_str());
        // CLAP_INVALID_ID means the port has no in-place partner, so there is no id to print.
        if (info->in_place_pair != CLAP_INVALID_ID) {
            std::printf(", in-place with %u", info->in_place_pair);
        }
        std::printf("\n");
    }
}

void printNotePorts(const Instance& instance, bool isInput) {
    const uint32_t count = instance.notePortCount(isInput);
    // No heading for a direction without note ports.
    if (count == 0) return;
    std::printf("  note %s: %u\n", isInput ? "inputs" : "outputs", count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto info = instance.notePortInfo(i, isInput);
        // A port that cannot be read leaves no row; the indices of the others stay as they are.
        if (!info) continue;
        std::printf("    [%u] id %u \"%s\" dialects 0x%x preferred 0x%x\n", i, info->id, info->name,
                    info->supported_dialects, info->preferred_dialect);
    }
}

// Prints one plug-in; false, with one line in *error, when it cannot be used.
bool printPlugin(const PluginLibrary& library, const clap_plugin_descriptor& d,
                 std::string* error) {
    // Declared before the instance, because the instance is opened with it and its recorded calls
    // are read after the instance is gone.
    Host host;
    host.answers().echoLog = true;
    std::unique_ptr<Instance> instance = Instance::open(library, host, d.id, error);
    // The one path that returns false. A refused activation or a thread violation is printed and
    // the plug-in still counts as usable.
    if (!instance) return false;

    std::printf("  extensions:");
    for (const char* id : kPluginExtensions) {
        // Asks just whether a pointer comes back, so void will do as the type; nothing in the
        // extension is called here.
        if (instance->extension<void>(id)) std::printf(" %s", id);
    }
    std::printf("\n");
    printParams(*instance);
    printAudioPorts(*instance, true);
    printAudioPorts(*instance, false);
    printNotePorts(*instance, true);
    printNotePorts(*instance, false);

    constexpr double kSampleRate = 48000.0;
    // Latency is asked for between activate() and deactivate(), since CLAP ties the value to the
    // active state. The block range is 1 to 4096 frames. If there is no latency value, the line is
    // left out.
    if (instance->activate(kSampleRate, 1, 4096)) {
        const auto latency = instance->latency();
        if (latency) {
            std::printf("  latency: %u samples at %g Hz\n", *latency, kSampleRate);
        }
        instance->deactivate();
    } else {
        std::printf("  activate at %g Hz refused\n", kSampleRate);
    }
    // Destroys the plug-in before the host's records are read, so that calls it makes while
    // shutting down are in the lists below.
    instance.reset();

    std::printf("  host extensions asked for:");
    std::vector<std::string> seen;
    // Prints an id at its first appearance and skips repeats: queries A, B, A come out as A B. The
    // linear search is enough for such short lists.
    for (const std::string& id : host.calls().extensionQueries) {
        bool repeat = false;
        for (const std::string& s : seen) repeat = repeat || s == id;
        if (repeat) continue;
        seen.push_back(id);
        std::printf(" %s", id.c_str());
    }
    std::printf("\n");
    for (const std::string& v : host.calls().threadViolations) {
        std::printf("  thread violation: %s\n", v.c_str());
    }
    return true;
}

// Each preset discovery provider: its declarations, then every preset it lists.
bool printPresets(const PluginLibrary& library, std::string* error) {
    using kithost::PresetIndexer;
    // The first provider that cannot be opened ends the listing with false; what was printed for
    // earlier ones stays on the output.
    for (const auto* d : PresetIndexer::providers(library)) {
        std::printf("\npreset provider: %s \"%s\" vendor %s\n", orNone(d->id), orNone(d->name),
                    orNone(d->vendor));
        std::unique_ptr<PresetIndexer> indexer =
            PresetIndexer::open(library, d->id ? d->id : "", error);
        if (!indexer) return false;
        for (const auto& type : indexer->fileTypes())
            std::printf("  file type: %s (.%s)\n", type.name.c_str(), type.extension.c_str());
        // A location without a path of its own holds presets inside the plug-in file, so words
        // take the place of the path.
        for (const auto& location : indexer->locations()) {
            std::printf("  location: \"%s\" %s, flags %s\n", location.name.c_str(),
                        location.location ? location.location->c_str() : "in the plug-in",
                        flagText(location.flags, kPresetFlags).c_str());
        }
        // Run once; the presets and the errors further down both come from this result.
        const kithost::PresetMetadata found = indexer->crawl();
        std::printf("  presets: %zu\n", found.presets.size());
        for (const auto& preset : found.presets) {
            std::printf("    \"%s\"", preset.name ? preset.name->c_str() : "");
            for (const std::string& feature : preset.features)
                std::printf(" [%s]", feature.c_str());
            // Flags that were never given print nothing, while flags given as 0 print "none".
            if (preset.flags) std::printf(" %s", flagText(*preset.flags, kPresetFlags).c_str());
            // The path is shown for presets kept in files; for other kinds there is none to show.
            if (preset.kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE && preset.location)
                std::printf(" %s", preset.location->c_str());
            std::printf("\n");
        }
        for (const std::string& e : found.errors) std::printf("  preset error: %s\n", e.c_str());
        // Asked for after crawl(), so that rules broken during the crawl are listed too.
        for (const std::string& v : indexer->violations())
            std::printf("  preset rule broken: %s\n", v.c_str());
    }
    return true;
}

}  // namespace

// The version request comes before the argument count, so it is answered whatever else that check
// would say. The library is held here to the end, outliving the instances and indexers opened from
// it.
int main(int argc, char** argv) {
    if (kithost::printVersionIfAsked(argc, argv, "clap-info")) return 0;
    if (argc != 2) {
        std::fprintf(stderr, "usage: clap-info PATH.clap\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::open(argv[1], &error);
    if (!library) return fail(error);

    const clap_version v = library->entryVersion();
    std::printf("file: %s\n", library->path().c_str());
    std::printf("entry CLAP version: %u.%u.%u\n", v.major, v.minor, v.revision);
    const uint32_t count = library->pluginCount();
    std::printf("plug-ins: %u\n", count);
    for (uint32_t i = 0; i < count; ++i) {
        // The id is needed to open the plug-in, so a descriptor without one stops the run with
        // exit code 1, as does the first plug-in that cannot be used. Later plug-ins and the
        // presets are then not printed.
        const clap_plugin_descriptor* d = library->descriptor(i);
        if (!d || !d->id) return fail("descriptor " + std::to_string(i) + " is missing");
        std::printf("\nplug-in %u: %s\n", i, d->id);
        printDescriptor(*d);
        if (!printPlugin(*library, *d, &error)) return fail(error);
    }
    // Presets belong to the file and not to one plug-in, so they come once, after the loop, and
    // also when the plug-in count is 0.
    if (!printPresets(*library, &error)) return fail(error);
    return 0;
}
