// A plain scalar model of Dorv's whole block processing: per sample, per
// section, one step after the other in the documented order, no batching. It is the
// yardstick the production code must match bit for bit, and the baseline the
// benchmark measures against. It shares only the coefficient design with the
// production code. Like the plug-in, it takes float or double buffers on
// either side: the detector hears the input at float precision, the chain
// and the blend work in the input's precision, and only a float output is
// rounded to float.
#pragma once

#include "kit/plugin/process_block.h"
#include "vrm/allpass_design.h"
#include "vrm/dorv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vrm::testing {

// Takes a block through process, which selects the sample types, and run, which reads the
// parameters once, updates the design and then works sample by sample. Detector, gate, coefficient
// glide and smoothers advance once per sample and are shared by both channels; channel() then
// filters and blends each side with its own memory. The hit flags of each chunk are gathered into
// millisecond buckets afterwards. Call prepare before process: it sets the factors that depend on
// the rate and ends with reset. State lasts from one process call to the next.
class ReferenceDorv {
  public:
    // As the largest uint64_t it is never below the hold length, so the gate stays shut until the
    // first hit.
    static constexpr uint64_t kNoHit = UINT64_MAX;

    // Parameter values by id, as the plug-in would store them.
    std::array<double, 8> param = {50, 1000, 50, 0, 0, 50, 100, 0};

    // The written counts do not wrap; the newest entry is at (written - 1) modulo the ring size.
    std::array<float, Dorv::kScopeSize> scopeRing{};
    uint64_t scopeWritten = 0;
    std::array<HitBucket, Dorv::kHitSlots> hitRing{};
    uint64_t hitWritten = 0;
    uint32_t hitBucketLength = 48;
    AllpassDesign design;

    void prepare(double rate) {
        sampleRate_ = rate;
        // At least one sample, because a length of 0 would not match the fill count after its
        // increment. 44100 Hz gives 44.
        hitBucketLength = uint32_t(std::max(1L, std::lround(rate * 0.001)));
        bucketFill_ = 0;
        bucketLow_ = bucketHigh_ = 0.0f;
        design.restart(rate);
        releaseFactor_ = float(std::exp(-1000.0 / (rate * 10.0)));
        averageFactor_ = float(std::exp(-1000.0 / (rate * 40.0)));
        holdLength_ = uint32_t(rate * 60.0 / 1000.0);
        envelope_ = average_ = 0.0f;
        holdLeft_ = 0;
        hitsOnly_.factor = mix_.factor = dry_.factor =
            float(1.0 - std::exp(-1000.0 / (rate * 20.0)));
        // A line of one sample gives the dry signal no delay: channel() reads back what it has
        // just written.
        dryLeft_.assign(1, 0.0);
        dryRight_.assign(1, 0.0);
        dryPosition_ = 0;
        reset();
    }

    // Smoothers jump to the present parameter values, so only later changes glide. The rings,
    // their counts and a partly filled bucket are kept.
    void reset() {
        design.clearDesign();
        envelope_ = average_ = 0.0f;
        holdLeft_ = 0;
        hitsOnly_.jump(param[kHitsOnly] > 0.5 ? 1.0f : 0.0f);
        gate_ = 0.0f;
        sinceHit_ = kNoHit;
        mix_.jump(float(param[kMix] / 100.0));
        dry_.jump(param[kDelta] > 0.5 ? 0.0f : 1.0f);
        std::fill(dryLeft_.begin(), dryLeft_.end(), 0.0);
        std::fill(dryRight_.begin(), dryRight_.end(), 0.0);
        dryPosition_ = 0;
    }

    // Input and output widths are chosen separately. The 32-bit pointers are used only on a side
    // whose left 64-bit pointer is null.
    void process(const kit::ProcessBlock& block) {
        if (block.inputL64) {
            if (block.outputL64)
                run(block.inputL64, block.inputR64, block.outputL64, block.outputR64, block);
            else
                run(block.inputL64, block.inputR64, block.outputL, block.outputR, block);
        } else if (block.outputL64) {
            run(block.inputL, block.inputR, block.outputL64, block.outputR64, block);
        } else {
            run(block.inputL, block.inputR, block.outputL, block.outputR, block);
        }
    }

  private:
    template <class In, class Out>
    void run(const In* inL, const In* inR, Out* outL, Out* outR, const kit::ProcessBlock& block) {
        const uint32_t frames = block.frames;
        // A pass of its own before any output is written, so the scope sees the input even when
        // the buffers are shared.
        for (uint32_t j = 0; j < frames; ++j) {
            scopeRing[scopeWritten % Dorv::kScopeSize] = (float(inL[j]) + float(inR[j])) * 0.5f;
            ++scopeWritten;
        }
        const double f = param[kFrequency];
        const double p = param[kPinch] / 100.0;
        const int up = param[kDirection] > 0.5 ? 1 : 0;
        const int n = sectionCount(param[kAmount], f, p, up);
        design.designSections(n, f, p, up);
        // Sensitivity moves the threshold from -6 dB at 0 to -54 dB at 100; 50 gives -30 dB, about
        // 0.032.
        threshold_ = float(std::pow(10.0, (-6.0 - param[kSensitivity] * 48.0 / 100.0) / 20.0));
        hitsOnly_.target = param[kHitsOnly] > 0.5 ? 1.0f : 0.0f;
        mix_.target = float(param[kMix] / 100.0);
        dry_.target = param[kDelta] > 0.5 ? 0.0f : 1.0f;
        // In milliseconds: 64 sections at 1000 Hz with Pinch 50 and direction 0 give 0.97 * 64 =
        // 62.08. The hold is a quarter longer, 77.6 ms or 3724 samples at 48 kHz. With no sections
        // the hold is 0 and the gate cannot open.
        const double zap = sectionDelayFactor(p, up) * n * 1000.0 / std::max(1.0, f);
        const uint64_t hold = uint64_t(zap * 1.25 / 1000.0 * sampleRate_);
        // Gate steps per sample: a full rise takes 2 ms, and a full fall takes half the zap time
        // plus 20 ms, 51.04 ms in the example above.
        const float fadeIn = float(1000.0 / (2.0 * sampleRate_));
        const float fadeOut = float(1000.0 / ((0.5 * zap + 20.0) * sampleRate_));

        for (uint32_t start = 0; start < frames; start += 256) {
            const uint32_t count = std::min(256u, frames - start);
            float flag[256];
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t i = start + k;
                // Both inputs are read before either output is written, which in-place buffers
                // rely on.
                const In xl = inL[i];
                const In xr = inR[i];
                // a, b: envelope and hit test
                envelope_ = std::max(envelope_ * releaseFactor_,
                                     std::max(std::abs(float(xl)), std::abs(float(xr))));
                // average_ still holds the previous sample's value here. Requiring twice the
                // average keeps a steady sound from counting again once the hold ends. With a hold
                // of 2880, the next hit can come 2881 samples later at the earliest.
                if (holdLeft_ == 0 && envelope_ >= threshold_ && envelope_ >= 2.0f * average_) {
                    holdLeft_ = int32_t(holdLength_);
                    flag[k] = 1.0f;
                    sinceHit_ = 0;
                } else {
                    flag[k] = 0.0f;
                    if (holdLeft_ > 0) holdLeft_ -= 1;
                }
                average_ = average_ + (1.0f - averageFactor_) * (envelope_ - average_);
                // c: gate
                if (sinceHit_ < hold)
                    gate_ = std::min(gate_ + fadeIn, 1.0f);
                else
                    gate_ = std::max(gate_ - fadeOut, 0.0f);
                // Counted after the gate has used it, so the hit's own sample is number 0.
                // Incrementing kNoHit would wrap to 0 and look like a new hit.
                if (sinceHit_ != kNoHit) sinceHit_ += 1;
                // d: Hits Only
                hitsOnly_.step();
                // e: glide
                if (design.crossfadeLeft > 0) {
                    // A glide of 960 adds the increment 959 times, and the last sample copies the
                    // target so that no rounding error remains.
                    design.crossfadeLeft -= 1;
                    if (design.crossfadeLeft == 0) {
                        design.current = design.target;
                    } else {
                        for (int s = 0; s < design.count; ++s) {
                            design.current[s].a1 += design.increment[s].a1;
                            design.current[s].a2 += design.increment[s].a2;
                        }
                    }
                }
                // f, g, h
                mix_.step();
                dry_.step();
                // With Hits Only off, w is 1 whatever the gate does; fully on, w equals the gate.
                // Half-way there with the gate at 0.25, it is 1 - 0.75 * 0.5 = 0.625.
                const float w = 1.0f - (1.0f - gate_) * hitsOnly_.current;
                dryPosition_ = (dryPosition_ + 1) % dryLeft_.size();
                // i, j
                outL[i] = Out(channel(xl, design.stateLeft, dryLeft_, w));
                outR[i] = Out(channel(xr, design.stateRight, dryRight_, w));
            }
            const double beatsPerSample = block.playing ? block.tempo / (sampleRate_ * 60.0) : 0.0;
            for (uint32_t k = 0; k < count; ++k) {
                if (bucketFill_ == 0) {
                    bucketLow_ = bucketHigh_ = flag[k];
                } else {
                    bucketLow_ = std::min(bucketLow_, flag[k]);
                    bucketHigh_ = std::max(bucketHigh_, flag[k]);
                }
                bucketFill_ += 1;
                if (bucketFill_ == hitBucketLength) {
                    // Position of the bucket's last sample within the block. The start worked out
                    // from it may be negative: a 48-sample bucket ending at sample 23 began at
                    // -24, in the previous block.
                    const double s = double(start + k);
                    hitRing[hitWritten % Dorv::kHitSlots] = {
                        bucketLow_, bucketHigh_,
                        block.playing ? block.beat + (s + 1 - hitBucketLength) * beatsPerSample
                                      : -1.0};
                    hitWritten += 1;
                    bucketFill_ = 0;
                }
            }
        }
        // Memory that went infinite or not-a-number starts again from silence.
        for (int s = 0; s < design.count; ++s) {
            // Each section feeds its memory back into itself, so a bad value would persist into
            // later blocks. Only the affected memory is cleared.
            for (auto* m : {&design.stateLeft[s], &design.stateRight[s]})
                if (!std::isfinite(m->s1) || !std::isfinite(m->s2)) *m = {};
        }
        // Cleared together, since average_ follows envelope_ and would pick up its bad value.
        if (!std::isfinite(envelope_) || !std::isfinite(average_)) envelope_ = average_ = 0.0f;
    }

    template <class In>
    double channel(In x, std::array<AllpassDesign::Memory, 64>& memory, std::vector<double>& line,
                   float w) {
        // The chain runs in double even for float input, each section's output feeding the next.
        double y = x;
        for (int s = 0; s < design.count; ++s) {
            const double a1 = design.current[s].a1;
            const double a2 = design.current[s].a2;
            AllpassDesign::Memory& m = memory[s];
            const double in = y;
            // The feed-forward coefficients a2, a1, 1 mirror the feedback ones 1, a1, a2, which
            // gives equal gain at all frequencies. s1 must be updated before s2, because it needs
            // the old s2.
            const double out = a2 * in + m.s1;
            m.s1 = a1 * (in - out) + m.s2;
            m.s2 = in - a2 * out;
            y = out;
        }
        // Skipped at exactly 1, since (y - x) + x can round to something other than y.
        if (w != 1.0f) y = (y - x) * w + x;
        const uint64_t length = line.size();
        line[dryPosition_] = x;
        // Skipped when fully wet with the dry part on, again to leave y unrounded.
        if (mix_.current != 1.0f || dry_.current != 1.0f) {
            const In d = In(line[(length + dryPosition_ - 0) % length]);
            // With y 0.5, d 0.1 and a mix of 0.4 the result is 0.26. Delta takes dry_ to 0 and
            // leaves only the scaled difference, 0.16.
            y = (y - d) * mix_.current + dry_.current * d;
        }
        return y;
    }

    double sampleRate_ = 48000.0;
    // Samples gathered in the open bucket; it carries over between chunks and blocks.
    uint32_t bucketFill_ = 0;
    float bucketLow_ = 0.0f;
    float bucketHigh_ = 0.0f;
    float envelope_ = 0.0f;
    float average_ = 0.0f;
    float releaseFactor_ = 0.0f;
    float averageFactor_ = 0.0f;
    float threshold_ = 0.1f;
    // Samples left in which no new hit can count.
    int32_t holdLeft_ = 0;
    uint32_t holdLength_ = 0;
    Smoother hitsOnly_;
    float gate_ = 0.0f;
    uint64_t sinceHit_ = kNoHit;
    Smoother mix_;
    Smoother dry_;
    std::vector<double> dryLeft_;
    std::vector<double> dryRight_;
    uint64_t dryPosition_ = 0;
};

}  // namespace vrm::testing
