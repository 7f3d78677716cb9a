// "clap.preset-load": the host asks for a preset by name or by file.
#include "kit/clap_extensions.h"
#include "kit/plugin.h"

namespace kit {
namespace {

bool CLAP_ABI presetFromLocation(const clap_plugin*, uint32_t, const char*, const char*) {
    return false;
}

}  // namespace

const kit_clap_plugin_preset_load clapPresetLoad = {presetFromLocation};

}  // namespace kit
