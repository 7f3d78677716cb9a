// What the product's processBlock sees: one stretch of the host block in which
// no parameter or transport event falls.
#pragma once

#include <cstdint>
#include <span>

namespace kit {

struct NoteEvent {
    uint32_t time = 0;  // sample index, relative to the block it is handed with
    bool on = false;
    int16_t key = 0;
    int16_t channel = 0;
    float velocity = 0.0f;  // 0..1
    int32_t noteId = -1;
};

// Each side comes as float or, for a product that takes 64-bit audio (see
// Plugin::takes64BitAudio), as double when the host gives it so: exactly one
// of inputL and inputL64 is set, and one of outputL and outputL64 (the two
// sides may differ).
struct ProcessBlock {
    const float* inputL = nullptr;
    const float* inputR = nullptr;
    float* outputL = nullptr;  // may be the same memory as the inputs
    float* outputR = nullptr;
    const double* inputL64 = nullptr;
    const double* inputR64 = nullptr;
    double* outputL64 = nullptr;
    double* outputR64 = nullptr;
    uint32_t frames = 0;
    const float* sidechainL = nullptr;  // null when there is no side-chain
    const float* sidechainR = nullptr;
    bool playing = false;
    double tempo = 120.0;
    double beat = 0.0;  // at the first sample of this block
    double barStart = 0.0;
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    std::span<const NoteEvent> notes;
};

}  // namespace kit
