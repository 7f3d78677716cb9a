// Dice and Mutate: new settings drawn from a seeded Mersenne Twister, set
// through the editor path so the host hears of every change.
#include "vrm/dorv.h"

#include <cmath>
#include <random>

namespace vrm {
namespace {

// A uniform number in [0, 1) from two consecutive outputs, 53 bits in all.
double uniform(std::mt19937& rng) {
    const uint64_t a = rng();
    const uint64_t b = rng();
    return double((b << 21) | (a >> 11)) / 9007199254740992.0;
}

}  // namespace

void Dorv::randomise(uint32_t seed) {
    std::mt19937 rng(seed);
    const double u1 = uniform(rng);
    const double u2 = uniform(rng);
    const double u3 = uniform(rng);
    const double u4 = uniform(rng);
    setFromEditor(kAmount, u1 * 80.0 + 20.0);
    setFromEditor(kFrequency, 120.0 * std::pow(50.0, u2));
    setFromEditor(kPinch, u3 * 100.0);
    setFromEditor(kDirection, u4 < 0.5 ? 0.0 : 1.0);
}

void Dorv::mutate(uint32_t seed) {
    std::mt19937 rng(seed);
    const double u1 = uniform(rng);
    const double u2 = uniform(rng);
    const double u3 = uniform(rng);
    setFromEditor(kAmount, value(kAmount) + (2.0 * u1 - 1.0) * 10.0);
    const double f = value(kFrequency);
    setFromEditor(kFrequency, f + (std::pow(1.25, 2.0 * u2 - 1.0) - 1.0) * f);
    setFromEditor(kPinch, value(kPinch) + (2.0 * u3 - 1.0) * 10.0);
}

}  // namespace vrm
