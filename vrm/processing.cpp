// The effect's audio path: the hit detector and the Hits Only gate, the
// all-pass chain, the Mix and Delta blend, and the analysis rings the editor
// reads.
#include "vrm/dorv.h"

#include <algorithm>
#include <cmath>

namespace vrm {

void Dorv::prepare(double rate) {
    scopeSampleRate = rate;
    hitSampleRate = rate;
    dspSampleRate_ = rate;
    hitBucketLength = uint32_t(std::max(1L, std::lround(rate * 0.001)));
    bucketFill_ = 0;
    bucketLow_ = 0.0f;
    bucketHigh_ = 0.0f;

    audioDesign_.restart(rate);

    releaseFactor_ = float(std::exp(-1000.0 / (rate * 10.0)));
    averageFactor_ = float(std::exp(-1000.0 / (rate * 40.0)));
    holdLength_ = uint32_t(rate * 60.0 / 1000.0);
    envelope_ = 0.0f;
    average_ = 0.0f;
    holdLeft_ = 0;

    const float smoothing = float(1.0 - std::exp(-1000.0 / (rate * 20.0)));
    hitsOnly_.factor = smoothing;
    mix_.factor = smoothing;
    dry_.factor = smoothing;

    dryLineLeft_.assign(dryDelayLength_ + 1, 0.0f);
    dryLineRight_.assign(dryDelayLength_ + 1, 0.0f);
    dryWritePosition_ = 0;

    if (!kernelForced_) selectKernel(bestChainKernel());
    reset();
}

void Dorv::reset() {
    audioDesign_.clearDesign();
    envelope_ = 0.0f;
    average_ = 0.0f;
    holdLeft_ = 0;
    hitsOnly_.jump(value(kHitsOnly) > 0.5 ? 1.0f : 0.0f);
    gateLevel_ = 0.0f;
    samplesSinceHit_ = kNoHit;
    mix_.jump(float(value(kMix) / 100.0));
    dry_.jump(value(kDelta) > 0.5 ? 0.0f : 1.0f);
    std::fill(dryLineLeft_.begin(), dryLineLeft_.end(), 0.0f);
    std::fill(dryLineRight_.begin(), dryLineRight_.end(), 0.0f);
    dryWritePosition_ = 0;
}

bool Dorv::selectKernel(ChainKernelKind kind) {
    const ChainKernel k = chainKernel(kind);
    if (!k) return false;
    kernel_ = k;
    kernelKind_ = kind;
    return true;
}

bool Dorv::forceChainKernel(ChainKernelKind kind) {
    if (!selectKernel(kind)) return false;
    kernelForced_ = true;
    return true;
}

// The chain over one chunk, with the glide stepped before every sample: the
// stretch that still glides, the landing on the targets, then the rest.
void Dorv::runChain(double* io, uint32_t frames) {
    AllpassDesign& d = audioDesign_;
    const uint32_t left = d.crossfadeLeft;
    if (left == 0) {
        kernel_(d, io, frames, false);
        return;
    }
    const uint32_t gliding = std::min(frames, left - 1);
    if (gliding > 0) kernel_(d, io, gliding, true);
    if (gliding < frames) {
        d.current = d.target;
        kernel_(d, io + 2 * gliding, frames - gliding, false);
    }
    d.crossfadeLeft = left > frames ? left - frames : 0;
}

// A section whose memory went infinite or not-a-number (from such input)
// starts again from silence, and so does the hit detector.
void Dorv::clearNonFinite() {
    auto finite = [](const AllpassDesign::Memory& m) {
        return std::isfinite(m.s1) && std::isfinite(m.s2);
    };
    for (int k = 0; k < audioDesign_.count; ++k) {
        if (!finite(audioDesign_.stateLeft[k])) audioDesign_.stateLeft[k] = {};
        if (!finite(audioDesign_.stateRight[k])) audioDesign_.stateRight[k] = {};
    }
    if (!std::isfinite(envelope_) || !std::isfinite(average_)) {
        envelope_ = 0.0f;
        average_ = 0.0f;
    }
}

void Dorv::processBlock(kit::ProcessBlock& block) {
    const uint32_t frames = block.frames;
    const float* inL = block.inputL;
    const float* inR = block.inputR;

    for (uint32_t j = 0; j < frames; ++j) {
        scopeRing[scopeWritten % kScopeSize] = (inL[j] + inR[j]) * 0.5f;
        ++scopeWritten;
    }

    const double f = value(kFrequency);
    const double p = value(kPinch) / 100.0;
    const int up = value(kDirection) > 0.5 ? 1 : 0;
    const int n = sectionCount(value(kAmount), f, p, up);
    audioDesign_.designSections(n, f, p, up);

    threshold_ = float(std::pow(10.0, (-6.0 - value(kSensitivity) * 48.0 / 100.0) / 20.0));
    hitsOnly_.target = value(kHitsOnly) > 0.5 ? 1.0f : 0.0f;
    mix_.target = float(value(kMix) / 100.0);
    dry_.target = value(kDelta) > 0.5 ? 0.0f : 1.0f;

    const double sr = dspSampleRate_;
    const double zap = sectionDelayFactor(p, up) * n * 1000.0 / std::max(1.0, f);
    const uint64_t hold = uint64_t(zap * 1.25 / 1000.0 * sr);
    const float fadeIn = float(1000.0 / (2.0 * sr));
    const float fadeOut = float(1000.0 / ((0.5 * zap + 20.0) * sr));
    const double beatsPerSample = block.playing ? block.tempo / (hitSampleRate * 60.0) : 0.0;
    const uint64_t lineLength = dryLineLeft_.size();

    float wet[kChunk];
    float mix[kChunk];
    float dry[kChunk];
    float flag[kChunk];
    alignas(32) double io[2 * kChunk];

    for (uint32_t start = 0; start < frames; start += kChunk) {
        const uint32_t count = std::min(kChunk, frames - start);
        const float* xL = inL + start;
        const float* xR = inR + start;

        for (uint32_t k = 0; k < count; ++k) {
            envelope_ =
                std::max(envelope_ * releaseFactor_, std::max(std::abs(xL[k]), std::abs(xR[k])));
            if (holdLeft_ == 0 && envelope_ >= threshold_ && envelope_ >= 2.0f * average_) {
                holdLeft_ = int32_t(holdLength_);
                flag[k] = 1.0f;
                samplesSinceHit_ = 0;
            } else {
                flag[k] = 0.0f;
                if (holdLeft_ > 0) --holdLeft_;
            }
            average_ = average_ + (1.0f - averageFactor_) * (envelope_ - average_);

            if (samplesSinceHit_ < hold)
                gateLevel_ = std::min(gateLevel_ + fadeIn, 1.0f);
            else
                gateLevel_ = std::max(gateLevel_ - fadeOut, 0.0f);
            if (samplesSinceHit_ != kNoHit) ++samplesSinceHit_;

            hitsOnly_.step();
            mix_.step();
            dry_.step();
            wet[k] = 1.0f - (1.0f - gateLevel_) * hitsOnly_.current;
            mix[k] = mix_.current;
            dry[k] = dry_.current;
            io[2 * k] = xL[k];
            io[2 * k + 1] = xR[k];
        }

        runChain(io, count);

        for (uint32_t k = 0; k < count; ++k) {
            dryWritePosition_ = (dryWritePosition_ + 1) % lineLength;
            const uint64_t readPosition =
                (lineLength + dryWritePosition_ - dryDelayLength_) % lineLength;
            const float x[2] = {xL[k], xR[k]};
            float* const line[2] = {dryLineLeft_.data(), dryLineRight_.data()};
            float* const out[2] = {block.outputL + start, block.outputR + start};
            for (int c = 0; c < 2; ++c) {
                double y = io[2 * k + c];
                if (wet[k] != 1.0f) y = (y - x[c]) * wet[k] + x[c];
                line[c][dryWritePosition_] = x[c];
                if (mix[k] != 1.0f || dry[k] != 1.0f) {
                    const float d = line[c][readPosition];
                    y = (y - d) * mix[k] + dry[k] * d;
                }
                out[c][k] = float(y);
            }
        }

        for (uint32_t k = 0; k < count; ++k) {
            if (bucketFill_ == 0) {
                bucketLow_ = bucketHigh_ = flag[k];
            } else {
                bucketLow_ = std::min(bucketLow_, flag[k]);
                bucketHigh_ = std::max(bucketHigh_, flag[k]);
            }
            if (++bucketFill_ == hitBucketLength) {
                const double s = double(start + k);
                hitRing[hitWritten % kHitSlots] = {
                    bucketLow_, bucketHigh_,
                    block.playing ? block.beat + (s + 1.0 - hitBucketLength) * beatsPerSample
                                  : -1.0};
                ++hitWritten;
                bucketFill_ = 0;
            }
        }
    }
    clearNonFinite();
}

}  // namespace vrm
