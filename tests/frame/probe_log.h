// What the frame probe plug-in records about each processBlock call; tests
// reach it through the probe's own extension "kit.probe".
#pragma once

#include "kit/plugin/process_block.h"

#include <cstdint>
#include <vector>

namespace probe {

inline constexpr char kExtension[] = "kit.probe";

struct BlockCall {
    uint32_t offset = 0;  // first frame of the sub-block within the host block
    uint32_t frames = 0;
    double param0 = 0.0;  // parameter values seen by the call
    double param1 = 0.0;
    bool playing = false;
    double tempo = 0.0;
    double beat = 0.0;
    double barStart = 0.0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool sidechain = false;
    bool sidechainSame = false;  // one-channel side-chain: both pointers equal
    std::vector<kit::NoteEvent> notes;
};

struct Log {
    std::vector<BlockCall> calls;
    uint32_t latency = 0;  // what the probe reports from latency()
    uint32_t prepares = 0;
    double preparedRate = 0.0;
    bool throws = false;  // prepare, latency and displayInfo throw
};

}  // namespace probe
