// What the host lists for Dorv before creating it.
#include "vrm/dorv.h"

#include <clap/plugin-features.h>

namespace vrm {
namespace {

const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                           CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor kDescriptor = {
    KIT_CLAP_VERSION,
    "io.tvq.dorv",
    "Dorv",
    "Tolvo",
    "https://tolvo.audio/dorv",
    "",
    "",
    DORV_VERSION,
    "Smears hits into zaps and laser sweeps",
    kFeatures,
};

}  // namespace

const clap_plugin_descriptor* dorvDescriptor() {
    return &kDescriptor;
}

}  // namespace vrm
