// How the editor's stage looks: glow and trails levels, and whether the
// picture is held. The plug-in keeps one record for as long as it lives, so
// the settings survive the editor; glow and trails travel in the state text.
#pragma once

#include <array>
#include <cmath>

namespace kit {

struct StageSettings {
    float glow = 0.5f;    // 0 Off, 0.5 Soft, 1 Bright
    float trails = 0.2f;  // seconds: 0 Off, 0.2 Short, 0.7 Long
    bool frozen = false;  // never saved
};

using StageLevels = std::array<float, 3>;
inline constexpr StageLevels kGlowLevels = {0.0f, 0.5f, 1.0f};
inline constexpr StageLevels kTrailsLevels = {0.0f, 0.2f, 0.7f};

// The index of the level nearest to v; a value half-way between two takes the lower one.
inline int stageLevelIndex(float v, const StageLevels& levels) {
    int i = std::fabs(levels[0] - v) > std::fabs(levels[1] - v) ? 1 : 0;
    if (std::fabs(levels[i] - v) > std::fabs(levels[2] - v)) i = 2;
    return i;
}

}  // namespace kit
