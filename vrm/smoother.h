// A value that glides towards its target by a fixed share per sample and lands
// on it exactly once it is close enough.
#pragma once

#include <cmath>

namespace vrm {

struct Smoother {
    float factor = 1.0f;
    float current = 0.0f;
    float target = 0.0f;

    void step() {
        current = current + (target - current) * factor;
        if (std::abs(target - current) < 0.0001f) current = target;
    }
    void jump(float v) { current = target = v; }
    // Stepping changes nothing any more.
    bool settled() const { return current == target; }
};

}  // namespace vrm
