// The port order of the LV2 face, shared by the adapter and the Turtle
// generator: the main input's channels, the main output's channels, one
// control input per CLAP parameter in the plug-in's own order, then the
// latency output.
#pragma once

#include <cstdint>

namespace kit::lv2 {

struct PortLayout {
    uint32_t inputs = 0;   // audio input channels
    uint32_t outputs = 0;  // audio output channels
    uint32_t params = 0;   // control inputs

    uint32_t firstOutput() const { return inputs; }
    uint32_t firstControl() const { return inputs + outputs; }
    uint32_t latency() const { return firstControl() + params; }
    uint32_t count() const { return latency() + 1; }
    bool isControl(uint32_t port) const { return port >= firstControl() && port < latency(); }
};

// The URI of the state property and of the editor, made from the plug-in's URI.
inline constexpr const char* kStateSuffix = "#state";
inline constexpr const char* kUiSuffix = "#ui";

}  // namespace kit::lv2
