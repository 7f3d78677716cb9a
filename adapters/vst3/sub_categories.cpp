/*
 * Turns a null-terminated list of CLAP feature strings into VST3 sub-category text in two passes
 * over the same list. The first pass looks up kinds, the second finer categories; both feed one
 * ordered list of parts that drops repeats. The parts are then joined with '|'. Features found in
 * neither table are skipped.
 */
#include "adapters/vst3/sub_categories.h"

#include <clap/plugin-features.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace kit::vst3 {
namespace {

struct Mapping {
    const char* feature;
    const char* subCategory;
};

// Analyzer stands here and in kCategories, so an analyzer on its own yields "Fx|Analyzer".
constexpr Mapping kKinds[] = {
    {CLAP_PLUGIN_FEATURE_INSTRUMENT, "Instrument"},
    {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, "Fx"},
    {CLAP_PLUGIN_FEATURE_NOTE_EFFECT, "Fx"},
    {CLAP_PLUGIN_FEATURE_ANALYZER, "Fx"},
};

// Several features may share one text: drum and drum machine together still give a single "Drum".
constexpr Mapping kCategories[] = {
    {CLAP_PLUGIN_FEATURE_ANALYZER, "Analyzer"},
    {CLAP_PLUGIN_FEATURE_SYNTHESIZER, "Synth"},
    {CLAP_PLUGIN_FEATURE_SAMPLER, "Sampler"},
    {CLAP_PLUGIN_FEATURE_DRUM, "Drum"},
    {CLAP_PLUGIN_FEATURE_DRUM_MACHINE, "Drum"},
    {CLAP_PLUGIN_FEATURE_FILTER, "Filter"},
    {CLAP_PLUGIN_FEATURE_PHASER, "Modulation"},
    {CLAP_PLUGIN_FEATURE_EQUALIZER, "EQ"},
    {CLAP_PLUGIN_FEATURE_DEESSER, "Dynamics"},
    {CLAP_PLUGIN_FEATURE_PHASE_VOCODER, "Pitch Shift"},
    {CLAP_PLUGIN_FEATURE_GRANULAR, "Generator"},
    {CLAP_PLUGIN_FEATURE_FREQUENCY_SHIFTER, "Pitch Shift"},
    {CLAP_PLUGIN_FEATURE_PITCH_SHIFTER, "Pitch Shift"},
    {CLAP_PLUGIN_FEATURE_DISTORTION, "Distortion"},
    {CLAP_PLUGIN_FEATURE_TRANSIENT_SHAPER, "Dynamics"},
    {CLAP_PLUGIN_FEATURE_COMPRESSOR, "Dynamics"},
    {CLAP_PLUGIN_FEATURE_LIMITER, "Dynamics"},
    {CLAP_PLUGIN_FEATURE_FLANGER, "Modulation"},
    {CLAP_PLUGIN_FEATURE_CHORUS, "Modulation"},
    {CLAP_PLUGIN_FEATURE_DELAY, "Delay"},
    {CLAP_PLUGIN_FEATURE_REVERB, "Reverb"},
    {CLAP_PLUGIN_FEATURE_TREMOLO, "Modulation"},
    {CLAP_PLUGIN_FEATURE_GLITCH, "Fx"},
    {CLAP_PLUGIN_FEATURE_UTILITY, "Tools"},
    {CLAP_PLUGIN_FEATURE_PITCH_CORRECTION, "Pitch Shift"},
    {CLAP_PLUGIN_FEATURE_RESTORATION, "Restoration"},
    {CLAP_PLUGIN_FEATURE_MULTI_EFFECTS, "Fx"},
    {CLAP_PLUGIN_FEATURE_MIXING, "Tools"},
    {CLAP_PLUGIN_FEATURE_MASTERING, "Mastering"},
};

// Exact, case-sensitive match; null means the table does not know the feature.
const char* lookUp(std::string_view feature, const auto& table) {
    for (const Mapping& m : table)
        if (feature == m.feature) return m.subCategory;
    return nullptr;
}

}  // namespace

std::string subCategories(const char* const* features) {
    // The views point at string literals in the tables, so they outlive this vector.
    std::vector<std::string_view> parts;
    auto add = [&](std::string_view part) {
        for (std::string_view p : parts)
            if (p == part) return;
        parts.push_back(part);
    };
    // A full pass for kinds comes first, so {filter, audio-effect} gives "Fx|Filter" although
    // filter is listed first. A null list counts as empty.
    for (const char* const* f = features; f && *f; ++f)
        if (const char* kind = lookUp(*f, kKinds)) add(kind);
    // Must run between the passes: {reverb} becomes "Fx|Reverb", and an empty list "Fx".
    if (parts.empty()) add("Fx");
    for (const char* const* f = features; f && *f; ++f)
        if (const char* category = lookUp(*f, kCategories)) add(category);

    std::string text;
    for (std::string_view p : parts) {
        if (!text.empty()) text += '|';
        text += p;
    }
    return text;
}

}  // namespace kit::vst3
