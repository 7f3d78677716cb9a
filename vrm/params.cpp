// The effect's eight parameters and its general help text.
#include "vrm/dorv.h"

#include <array>

namespace vrm {
namespace {

constexpr std::string_view kDirections[] = {"Down", "Up"};

using kit::ParamKind;

constexpr kit::ParamInfo kParams[] = {
    {kAmount,
     "amount",
     "Amount",
     ParamKind::Percent,
     0,
     100,
     50,
     {},
     false,
     false,
     "How many filters the sound goes through, up to 64: more makes the zap longer and "
     "stronger. A little is a subtle smear, all of it a laser.",
     false},
    {kFrequency,
     "frequency",
     "Frequency",
     ParamKind::Frequency,
     20,
     12000,
     1000,
     {},
     true,
     false,
     "Where the zap ends up: the frequencies here come latest. Low for a kick's thud, high for "
     "a click's chirp. Drag its line on the stage.",
     false},
    {kPinch,
     "pinch",
     "Pinch",
     ParamKind::Percent,
     0,
     100,
     50,
     {},
     false,
     false,
     "How narrow the delayed region is. Low smears a wide range gently; high squeezes a narrow "
     "one into a longer, ringing pew.",
     false},
    {kDirection, "direction", "Direction", ParamKind::Choice, 0, 1, 0, kDirections, false, false,
     "Down: the highs come first and the sweep falls to Frequency, the classic laser. Up: the "
     "lows come first and it rises to Frequency.",
     false},
    {kHitsOnly,
     "hits_only",
     "Hits Only",
     ParamKind::Toggle,
     0,
     1,
     0,
     {},
     false,
     false,
     "Zaps only the hits: each one fades the effect in, and it fades out once the zap is over. "
     "Bass and pads between the hits stay as they are.",
     false},
    {kSensitivity,
     "sensitivity",
     "Sensitivity",
     ParamKind::Percent,
     0,
     100,
     50,
     {},
     false,
     false,
     "Which hits count. Low reacts only to the loudest hits, high to quieter ones too. The "
     "stage shows a sweep for each hit counted.",
     false},
    {kMix,
     "mix",
     "Mix",
     ParamKind::Percent,
     0,
     100,
     100,
     {},
     false,
     false,
     "How much of the changed sound is heard against the sound as it came in. Turn it down to "
     "blend the effect in gently, as on a parallel track.",
     false},
    {kDelta,
     "delta",
     "Delta",
     ParamKind::Toggle,
     0,
     1,
     0,
     {},
     false,
     false,
     "Only what Dorv changes, at this Mix: the zap without the sound. Set Frequency by ear "
     "with it, then turn it off again.",
     false},
};

}  // namespace

std::span<const kit::ParamInfo> dorvParams() {
    return kParams;
}

std::string_view Dorv::helpText() const {
    return "Smears each hit into a zap: some frequencies come later than others. Raise Amount, "
           "drag Frequency, and watch the sweep on each hit.";
}

}  // namespace vrm
