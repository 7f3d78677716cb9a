// Carries the editor's parameter gestures and values to whichever thread
// talks to the host next (process on the audio thread, or flush). One
// producer (the main thread) and one consumer; a push fails, dropping the
// event, when 511 events already wait.
#pragma once

#include "spsc_ring.h"

#include <cstdint>

namespace kit {

struct ParamEvent {
    enum Kind : uint8_t { GestureBegin = 0, Value = 1, GestureEnd = 2 };
    uint8_t kind = Value;
    uint32_t id = 0;
    double value = 0.0;  // meaningful for Value only
};

using ParamEventRing = SpscRing<ParamEvent, 512>;

}  // namespace kit
