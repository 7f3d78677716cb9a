// The constant extension records kit::Plugin hands out from get_extension.
// Each lives in the file named after it.
#pragma once

#include "clap_extras.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstddef>
#include <string_view>

namespace kit {

extern const clap_plugin_note_ports clapNotePorts;                  // clap_ports.cpp
extern const clap_plugin_audio_ports clapAudioPorts;                // clap_ports.cpp
extern const clap_plugin_latency clapLatency;                       // clap_latency_render.cpp
extern const kit_clap_plugin_render clapRender;                     // clap_latency_render.cpp
extern const kit_clap_plugin_tail clapTail;                         // clap_tail.cpp
extern const clap_plugin_params clapParams;                         // clap_params.cpp
extern const clap_plugin_state clapState;                           // clap_state.cpp
extern const clap_plugin_gui clapGui;                               // clap_gui.cpp
extern const clap_plugin_timer_support clapTimerSupport;            // clap_gui.cpp
extern const kit_clap_plugin_preset_load clapPresetLoad;            // clap_preset_load.cpp
extern const kit_clap_plugin_param_position clapParamPosition;      // clap_param_position.cpp
extern const kit_clap_plugin_remote_controls clapRemoteControls;    // clap_remote_controls.cpp
extern const kit_clap_plugin_param_indication clapParamIndication;  // clap_param_indication.cpp
extern const kit_clap_plugin_param_at clapParamAt;                  // clap_param_at.cpp

// Copies `text` into a CLAP name field of `size` bytes, cut and terminated.
void copyName(char* out, size_t size, std::string_view text);

}  // namespace kit
