// A fresh 32-bit seed from the system's non-deterministic random source.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace kit {

inline uint32_t randomSeed() {
    try {
        return std::random_device{}();
    } catch (...) {  // no entropy source: the clock still differs per call
        return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

}  // namespace kit
