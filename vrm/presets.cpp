// The fifteen factory presets, built once and kept until the library unloads.
#include "vrm/dorv.h"

#include <cstdio>
#include <vector>

namespace vrm {
namespace {

// One preset in parameter units, with 0 or 1 for direction and hitsOnly. Mix and Delta have no
// column because buildPresets writes the same values for every row.
struct PresetRow {
    const char* name;
    const char* category;
    double amount, frequency, pinch;
    int direction, hitsOnly;
    double sensitivity;
};

constexpr PresetRow kRows[] = {
    {"Laser", "Laser", 100, 900, 85, 0, 0, 50},
    {"Pew Pew", "Laser", 80, 1500, 95, 0, 1, 55},
    {"Blaster", "Laser", 90, 450, 70, 0, 1, 50},
    {"Space Chirp", "Laser", 70, 3000, 100, 1, 0, 50},
    {"Kick Zap", "Drums", 60, 180, 60, 0, 1, 45},
    {"Thud Drop", "Drums", 45, 90, 40, 0, 1, 40},
    {"Snare Smear", "Drums", 55, 1200, 30, 0, 1, 55},
    {"Clap Spray", "Drums", 40, 2500, 20, 0, 1, 60},
    {"Hat Ripple", "Drums", 35, 7000, 50, 1, 1, 65},
    {"Riser", "Effects", 100, 2200, 80, 1, 0, 50},
    {"Dub Drop", "Effects", 75, 250, 90, 0, 0, 50},
    {"Spring Boing", "Effects", 85, 600, 100, 1, 1, 50},
    {"Subtle Phase", "Subtle", 15, 1500, 0, 0, 0, 50},
    {"Soft Focus", "Subtle", 25, 5000, 10, 1, 0, 50},
    {"Transient Blur", "Subtle", 30, 3500, 25, 0, 1, 60},
};

// Turns each row into state text, one key=value per line. "Hat Ripple" gives amount=35,
// frequency=7000, pinch=50, direction=1, hits_only=1 and sensitivity=65, then mix=100 and delta=0.
// The %g format keeps six significant digits.
std::vector<kit::FactoryPreset> buildPresets() {
    std::vector<kit::FactoryPreset> list;
    for (const PresetRow& row : kRows) {
        // Room for 255 characters and the terminator; snprintf would cut longer text, losing the
        // last keys first.
        char text[256];
        std::snprintf(text, sizeof text,
                      "kit-state 1\namount=%g\nfrequency=%g\npinch=%g\ndirection=%d\n"
                      "hits_only=%d\nsensitivity=%g\nmix=100\ndelta=0\n",
                      row.amount, row.frequency, row.pinch, row.direction, row.hitsOnly,
                      row.sensitivity);
        list.push_back({row.name, row.category, text});
    }
    return list;
}

}  // namespace

std::span<const kit::FactoryPreset> dorvFactoryPresets() {
    // Built on the first call, and C++ makes that safe from several threads. The returned span
    // points into this vector, so it must not change afterwards.
    static const std::vector<kit::FactoryPreset> presets = buildPresets();
    return presets;
}

std::span<const kit::FactoryPreset> Dorv::factoryPresets() const {
    return dorvFactoryPresets();
}

}  // namespace vrm
