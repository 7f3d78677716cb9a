// One of the plug-in's own parameter edits on its way to the host's
// component handler.
#pragma once

#include <cstdint>

namespace kit::vst3 {

struct Edit {
    enum Kind : uint8_t { Begin, Perform, End };
    uint8_t kind = Perform;
    uint32_t id = 0;
    double normalised = 0.0;  // Perform only
};

}  // namespace kit::vst3
