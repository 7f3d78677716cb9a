// The dispersion chain's design: up to 64 second-order all-pass sections whose
// coefficients follow Amount, Frequency, Pinch and Direction, glide to new
// targets over 20 ms, and give the chain's group delay for the editor.
#pragma once

#include <array>
#include <cstdint>

namespace vrm {

// The delay one section adds, in periods of Frequency (pinch 0..1).
double sectionDelayFactor(double pinch, int direction);

// Sections in use: Amount's share of 64, limited so that the whole chain stays
// near or below one second of delay at low frequencies.
int sectionCount(double amount, double frequency, double pinch, int direction);

struct AllpassDesign {
    static constexpr int kMaxSections = 64;

    struct Coefficients {
        double a1 = 0.0;
        double a2 = 0.0;
    };
    struct Memory {
        double s1 = 0.0;
        double s2 = 0.0;
    };

    double sampleRate = 48000.0;
    uint32_t crossfadeLength = 960;
    uint32_t crossfadeLeft = 0;
    bool designed = false;
    int32_t count = 0;
    double frequency = 0.0;
    double pinch = 0.0;
    int32_t direction = 0;
    std::array<Coefficients, kMaxSections> current{};
    std::array<Coefficients, kMaxSections> target{};
    std::array<Coefficients, kMaxSections> increment{};
    std::array<Memory, kMaxSections> stateLeft{};
    std::array<Memory, kMaxSections> stateRight{};
    // The sections' frequencies as factors of Frequency: they follow the
    // count, Pinch and Direction alone, so a change of Frequency keeps them.
    std::array<double, kMaxSections> spread{};
    int32_t spreadCount = -1;
    double spreadPinch = 0.0;
    int32_t spreadDirection = 0;

    // Forgets the last design and the chain's memory; the next design starts
    // without a glide.
    void restart(double rate);
    // New targets; a change glides in from the current coefficients. False
    // when the values are those of the last design (nothing changes).
    bool designSections(int count, double frequency, double pinch, int direction);
    // current = target, no glide, all memory zero.
    void clearDesign();
    // Group delay of the designed chain (its targets) at `frequencyHz`, in ms.
    double groupDelayMs(double frequencyHz) const;
};

}  // namespace vrm
