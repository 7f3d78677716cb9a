// The effect's time constants and levels, named once: the filter design, the
// hit detector and the blend read them from here. Times in milliseconds.
#pragma once

namespace vrm::tuning {

// New filter coefficients glide in linearly over this time.
constexpr double kCoefficientGlideMs = 20.0;

// The detector's envelope falls with this time constant...
constexpr double kEnvelopeReleaseMs = 10.0;
// ...against a running average of this time constant,
constexpr double kAverageMs = 40.0;
// and after a hit it ignores the input this long.
constexpr double kHitHoldMs = 60.0;

// Sensitivity 0 % puts the hit threshold here, and 100 % this far below it.
constexpr double kThresholdAtNoSensitivityDb = -6.0;
constexpr double kThresholdRangeDb = 48.0;

// Hits Only keeps the effect open for this many zap lengths after a hit,
// fades it in over kGateFadeInMs and out over kGateFadeOutPerZap zap lengths
// plus kGateFadeOutMs.
constexpr double kGateHoldPerZap = 1.25;
constexpr double kGateFadeInMs = 2.0;
constexpr double kGateFadeOutPerZap = 0.5;
constexpr double kGateFadeOutMs = 20.0;

// Hits Only, Mix and Delta glide with this time constant.
constexpr double kBlendSmoothingMs = 20.0;

}  // namespace vrm::tuning
