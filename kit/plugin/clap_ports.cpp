// "clap.audio-ports" and "clap.note-ports": the ports follow the plug-in kind.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

#include <cstring>

namespace kit {
namespace {

// Describes a fixed port layout to the host: one stereo output, a stereo main input unless the
// plug-in is an instrument, an optional stereo sidechain as second input, and one note input. Each
// count function must agree with its get function, since a host asks for every index below the
// count; a change to one needs the same change in the other.
uint32_t CLAP_ABI audioPortCount(const clap_plugin* p, bool isInput) {
    Plugin* plugin = Plugin::from(p);
    if (!isInput) return 1;
    if (plugin->kind() == PluginKind::Instrument) return 0;
    return plugin->hasSidechain() ? 2 : 1;
}

bool CLAP_ABI audioPortGet(const clap_plugin* p, uint32_t index, bool isInput,
                           clap_audio_port_info* info) {
    Plugin* plugin = Plugin::from(p);
    const bool instrument = plugin->kind() == PluginKind::Instrument;
    if (isInput && instrument) return false;
    // Without a sidechain, index 1 falls through to the check below and is refused, matching a
    // count of 1.
    if (isInput && index == 1 && plugin->hasSidechain()) {
        info->id = 1;
        copyName(info->name, sizeof info->name, "Sidechain");
        info->flags = 0;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // The sidechain shares no buffer with an output; only the main pair may be processed in
        // place.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }
    if (index != 0) return false;
    info->id = 0;
    copyName(info->name, sizeof info->name, isInput ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    if (plugin->takes64BitAudio) info->flags |= CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Input and output ids are separate sets, so main input and main output both use id 0 and name
    // each other as the pair. An instrument's output has no input to pair with.
    info->in_place_pair = instrument ? CLAP_INVALID_ID : 0;
    return true;
}

uint32_t CLAP_ABI notePortCount(const clap_plugin*, bool isInput) {
    return isInput ? 1 : 0;
}

bool CLAP_ABI notePortGet(const clap_plugin*, uint32_t index, bool isInput,
                          clap_note_port_info* info) {
    if (!isInput || index != 0) return false;
    info->id = 0;
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyName(info->name, sizeof info->name, "Notes");
    return true;
}

}  // namespace

void copyName(char* out, size_t size, std::string_view text) {
    // Without this return, size - 1 would wrap around to a huge length.
    if (size == 0) return;
    // One byte is kept for the terminator: "Notes" into 4 bytes becomes "Not" plus the zero.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

const clap_plugin_audio_ports clapAudioPorts = {guarded<audioPortCount>, guarded<audioPortGet>};
const clap_plugin_note_ports clapNotePorts = {guarded<notePortCount>, guarded<notePortGet>};

}  // namespace kit
