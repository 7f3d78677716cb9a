// "clap.latency" reports the value last told to the host; "clap.render"
// accepts every mode and changes nothing (the sound is the same offline).
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

uint32_t CLAP_ABI latencyGet(const clap_plugin* p) {
    return Plugin::from(p)->reportedLatency();
}
bool CLAP_ABI renderHardRealtime(const clap_plugin*) {
    return false;
}
bool CLAP_ABI renderSet(const clap_plugin*, kit_clap_plugin_render_mode) {
    return true;
}

}  // namespace

const clap_plugin_latency clapLatency = {guarded<latencyGet>};
const kit_clap_plugin_render clapRender = {guarded<renderHardRealtime>, guarded<renderSet>};

}  // namespace kit
