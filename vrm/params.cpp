// The effect's eight parameters and its general help text.
#include "vrm/dorv.h"

#include <array>

namespace vrm {
namespace {

// The order is the meaning: Direction's value picks the name, and the audio path and the preview
// both treat values above 0.5 as Up. Swapping the names would label each sweep as its opposite.
constexpr std::string_view kDirections[] = {"Down", "Up"};

using kit::ParamKind;

// Ranges here are tied to the arithmetic elsewhere. Pinch and Mix are divided by 100 where they
// are read, so a Pinch of 50 becomes 0.5, while Amount reaches sectionCount as a percentage.
// Entries marked modulatable are read with modulatedValue; Direction, Hits Only and Delta are read
// with value and split at 0.5. At the defaults, Hits Only 0, Mix 100 and Delta 0 settle to
// smoother values of 0, 1 and 1, which detect recognises as plain, so blend copies the chain's
// output without mixing. Changing one of these three defaults gives up that shorter path for a
// fresh instance.
constexpr kit::ParamInfo kParams[] = {
    {
        .id = kAmount,
        .key = "amount",
        .name = "Amount",
        .kind = ParamKind::Percent,
        .min = 0,
        .max = 100,
        .defaultValue = 50,
        .help = "How many filters the sound goes through, up to 64: more makes the zap longer and "
                "stronger. A little is a subtle smear, all of it a laser.",
        .modulatable = true,
    },
    {
        .id = kFrequency,
        .key = "frequency",
        .name = "Frequency",
        .kind = ParamKind::Frequency,
        .min = 20,
        .max = 12000,
        .defaultValue = 1000,
        .logScale = true,
        .help = "Where the zap ends up: the frequencies here come latest. Low for a kick's thud, "
                "high for a click's chirp. Drag its line on the stage.",
        .modulatable = true,
    },
    {
        .id = kPinch,
        .key = "pinch",
        .name = "Pinch",
        .kind = ParamKind::Percent,
        .min = 0,
        .max = 100,
        .defaultValue = 50,
        .help = "How narrow the delayed region is. Low smears a wide range gently; high squeezes a "
                "narrow one into a longer, ringing pew.",
        .modulatable = true,
    },
    {
        .id = kDirection,
        .key = "direction",
        .name = "Direction",
        .kind = ParamKind::Choice,
        .min = 0,
        .max = 1,
        .defaultValue = 0,
        .choices = kDirections,
        .help = "Down: the highs come first and the sweep falls to Frequency, the classic laser. "
                "Up: the lows come first and it rises to Frequency.",
    },
    {
        .id = kHitsOnly,
        .key = "hits_only",
        .name = "Hits Only",
        .kind = ParamKind::Toggle,
        .min = 0,
        .max = 1,
        .defaultValue = 0,
        .help = "Zaps only the hits: each one fades the effect in, and it fades out once the zap "
                "is over. Bass and pads between the hits stay as they are.",
    },
    {
        .id = kSensitivity,
        .key = "sensitivity",
        .name = "Sensitivity",
        .kind = ParamKind::Percent,
        .min = 0,
        .max = 100,
        .defaultValue = 50,
        .help =
            "Which hits count. Low reacts only to the loudest hits, high to quieter ones too. The "
            "stage shows a sweep for each hit counted.",
        .modulatable = true,
    },
    {
        .id = kMix,
        .key = "mix",
        .name = "Mix",
        .kind = ParamKind::Percent,
        .min = 0,
        .max = 100,
        .defaultValue = 100,
        .help = "How much of the changed sound is heard against the sound as it came in. Turn it "
                "down to blend the effect in gently, as on a parallel track.",
        .modulatable = true,
    },
    {
        .id = kDelta,
        .key = "delta",
        .name = "Delta",
        .kind = ParamKind::Toggle,
        .min = 0,
        .max = 1,
        .defaultValue = 0,
        .help =
            "Only what Dorv changes, at this Mix: the zap without the sound. Set Frequency by ear "
            "with it, then turn it off again.",
    },
};

}  // namespace

// The span points into the constant table above, so it stays valid while the library is loaded.
// The constructor hands it to the base class, and no instance is needed to read it.
std::span<const kit::ParamInfo> dorvParams() {
    return kParams;
}

// Returns a view of a string literal, so the text outlives the call and even the instance.
std::string_view Dorv::helpText() const {
    return "Smears each hit into a zap: some frequencies come later than others. Raise Amount, "
           "drag Frequency, and watch the sweep on each hit.";
}

}  // namespace vrm
