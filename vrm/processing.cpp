// The effect's audio path: the hit detector and the Hits Only gate, the
// all-pass chain, the Mix and Delta blend, and the analysis rings the editor
// reads.
#include "vrm/allpass_tail.h"
#include "vrm/dorv.h"
#include "vrm/tuning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrm {

void Dorv::prepare(double rate) {
    scopeSampleRate.store(rate, std::memory_order_relaxed);
    hitSampleRate.store(rate, std::memory_order_relaxed);
    dspSampleRate_ = rate;
    hitBucketLength = uint32_t(std::max(1L, std::lround(rate * 0.001)));
    bucketFill_ = 0;
    bucketLow_ = 0.0f;
    bucketHigh_ = 0.0f;

    audioDesign_.restart(rate);

    releaseFactor_ = float(std::exp(-1000.0 / (rate * tuning::kEnvelopeReleaseMs)));
    averageFactor_ = float(std::exp(-1000.0 / (rate * tuning::kAverageMs)));
    holdLength_ = uint32_t(rate * tuning::kHitHoldMs / 1000.0);
    envelope_ = 0.0f;
    average_ = 0.0f;
    holdLeft_ = 0;

    const float smoothing = float(1.0 - std::exp(-1000.0 / (rate * tuning::kBlendSmoothingMs)));
    hitsOnly_.factor = smoothing;
    mix_.factor = smoothing;
    dry_.factor = smoothing;

    dryLineLeft_.assign(dryDelayLength_ + 1, 0.0f);
    dryLineRight_.assign(dryDelayLength_ + 1, 0.0f);
    dryWritePosition_ = 0;

    if (!kernelForced_) selectKernel(bestChainKernel());
    reset();

    // The tail of the setting the first block will design, for hosts that
    // ask right after activation.
    setTail(tailAt(rate));
    tailPending_ = false;
    samplesSinceTail_ = UINT64_MAX / 2;
}

uint32_t Dorv::tailAt(double sampleRate) const {
    AllpassDesign design;
    design.restart(sampleRate);
    designTone(design);
    return chainTailSamples(design);
}

void Dorv::reset() {
    audioDesign_.clearDesign();
    envelope_ = 0.0f;
    average_ = 0.0f;
    holdLeft_ = 0;
    hitsOnly_.jump(value(kHitsOnly) > 0.5 ? 1.0f : 0.0f);
    gateLevel_ = 0.0f;
    samplesSinceHit_ = kNoHit;
    mix_.jump(float(modulatedValue(kMix) / 100.0));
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

// Hit detector, gate and smoothers over one chunk: each sample's hit flag and
// blend weights. The detector's running average is a chain of dependent
// steps, so its pass does no more than it must; the gate and the smoothers
// follow in a pass of their own, which a chunk without a hit, with the gate
// shut and settled weights, skips.
template <class In>
void Dorv::detect(const In* xL, const In* xR, uint32_t count, const BlockSetting& b, Weights& out,
                  double* io, uint64_t scopeAt) {
    out.hit = findHits(xL, xR, count, out.flag, io, scopeAt);
    out.uniform = false;
    if (!(hitsOnly_.settled() && mix_.settled() && dry_.settled())) {
        out.plain = false;
        weigh<false>(count, b, out);
        return;
    }
    // With Hits Only resting off and Mix and Delta at rest, the output is the
    // chain's output (a gate of any finite level gives a wet amount of 1).
    out.plain = hitsOnly_.current == 0.0f && mix_.current == 1.0f && dry_.current == 1.0f;
    if (out.hit || gateLevel_ != 0.0f || samplesSinceHit_ < b.hold) {
        weigh<true>(count, b, out);
        return;
    }
    // No hit, and the gate shut past its hold: it stays shut through the
    // chunk, and every weight holds.
    if (samplesSinceHit_ != kNoHit) samplesSinceHit_ += count;
    out.uniform = true;
    out.wet[0] = 1.0f - (1.0f - gateLevel_) * hitsOnly_.current;
    out.mix[0] = mix_.current;
    out.dry[0] = dry_.current;
}

// The detector over one chunk: each sample's hit flag, and whether there was
// any. Works on local copies so that the stores into the arrays cannot make
// the compiler reload the members every sample. The detector hears 64-bit
// input at float precision. On the way it lays out the chain's input in `io`,
// both channels interleaved as doubles (left, right), and writes the scope's
// samples from ring position `scopeAt` on, filling the time the processor
// would otherwise wait on the running average.
template <class In>
bool Dorv::findHits(const In* xL, const In* xR, uint32_t count, float* flag, double* io,
                    uint64_t scopeAt) {
    float envelope = envelope_;
    float average = average_;
    int32_t holdLeft = holdLeft_;
    const float release = releaseFactor_;
    const float follow = 1.0f - averageFactor_;
    const float threshold = threshold_;
    bool any = false;
    for (uint32_t k = 0; k < count; ++k) {
        const In l = xL[k], r = xR[k];
        io[2 * k] = double(l);
        io[2 * k + 1] = double(r);
        scopeRing[(scopeAt + k) % kScopeSize].store((float(l) + float(r)) * 0.5f,
                                                    std::memory_order_relaxed);
        envelope = std::max(envelope * release, std::max(std::abs(float(l)), std::abs(float(r))));
        // Without branches: whether a sample is a hit follows the input, which
        // the processor cannot foresee.
        const bool hit = (holdLeft == 0) & (envelope >= threshold) & (envelope >= 2.0f * average);
        flag[k] = hit ? 1.0f : 0.0f;
        holdLeft = hit ? int32_t(holdLength_) : holdLeft - (holdLeft > 0);
        any |= hit;
        average = average + follow * (envelope - average);
    }
    envelope_ = envelope;
    average_ = average;
    holdLeft_ = holdLeft;
    return any;
}

// The gate after the chunk's hits, and the blend weights; with settled
// smoothers these stay where they are, and with plain weights only the gate
// moves.
template <bool Settled>
void Dorv::weigh(uint32_t count, const BlockSetting& b, Weights& out) {
    float gate = gateLevel_;
    uint64_t sinceHit = samplesSinceHit_;
    Smoother hitsOnly = hitsOnly_;
    Smoother mix = mix_;
    Smoother dry = dry_;
    const bool weights = !Settled || !out.plain;
    for (uint32_t k = 0; k < count; ++k) {
        if (out.flag[k] == 1.0f) sinceHit = 0;
        if (sinceHit < b.hold)
            gate = std::min(gate + b.fadeIn, 1.0f);
        else
            gate = std::max(gate - b.fadeOut, 0.0f);
        if (sinceHit != kNoHit) ++sinceHit;

        if constexpr (!Settled) {
            hitsOnly.step();
            mix.step();
            dry.step();
        }
        if (weights) {
            out.wet[k] = 1.0f - (1.0f - gate) * hitsOnly.current;
            out.mix[k] = mix.current;
            out.dry[k] = dry.current;
        }
    }
    gateLevel_ = gate;
    samplesSinceHit_ = sinceHit;
    hitsOnly_ = hitsOnly;
    mix_ = mix;
    dry_ = dry;
}

namespace {

// Both channels of a sample, side by side as the chain leaves them.
using Pair = double __attribute__((vector_size(16)));

// One sample's output: wet against the input x (Hits Only), then against the
// dry signal d (Mix, Delta), each channel as the scalar formula has it (the dry
// weight applies in the input's precision).
template <class In>
inline Pair blendPair(Pair y, In xL, In xR, In dL, In dR, float w, float mix, float dry) {
    if (w != 1.0f) {
        const Pair x = {double(xL), double(xR)};
        y = (y - x) * double(w) + x;
    }
    if (mix != 1.0f || dry != 1.0f)
        y = (y - Pair{double(dL), double(dR)}) * double(mix) +
            Pair{double(dry * dL), double(dry * dR)};
    return y;
}

inline Pair wetPair(const double* wet, size_t k) {
    Pair y;
    std::memcpy(&y, wet + 2 * k, sizeof y);
    return y;
}

}  // namespace

template <class In, class Out>
void Dorv::blend(const In* xL, const In* xR, const double* wet, uint32_t count,
                 const Weights& weights, Out* outL, Out* outR) {
    const uint64_t length = dryLineLeft_.size();
    const uint64_t delay = dryDelayLength_;
    float* const lineL = dryLineLeft_.data();
    float* const lineR = dryLineRight_.data();
    uint64_t position = dryWritePosition_;
    if (delay == 0) {
        // The dry signal is the input itself: only the line's last entries
        // are kept for later.
        if (weights.plain) {
            for (size_t k = 0; k < count; ++k) {
                outL[k] = Out(wet[2 * k]);
                outR[k] = Out(wet[2 * k + 1]);
            }
        } else if (weights.uniform) {
            const float w = weights.wet[0], mix = weights.mix[0], dry = weights.dry[0];
            for (size_t k = 0; k < count; ++k) {
                const Pair y = blendPair(wetPair(wet, k), xL[k], xR[k], xL[k], xR[k], w, mix, dry);
                outL[k] = Out(y[0]);
                outR[k] = Out(y[1]);
            }
        } else {
            for (size_t k = 0; k < count; ++k) {
                const Pair y = blendPair(wetPair(wet, k), xL[k], xR[k], xL[k], xR[k],
                                         weights.wet[k], weights.mix[k], weights.dry[k]);
                outL[k] = Out(y[0]);
                outR[k] = Out(y[1]);
            }
        }
        const uint32_t kept = uint32_t(std::min<uint64_t>(count, length));
        position = (position + (count - kept)) % length;
        for (size_t k = count - kept; k < count; ++k) {
            position = position + 1 == length ? 0 : position + 1;
            lineL[position] = float(xL[k]);
            lineR[position] = float(xR[k]);
        }
    } else {
        const size_t stride = weights.uniform ? 0 : 1;
        for (size_t k = 0; k < count; ++k) {
            // (position + 1) mod length and (length + position - delay) mod length.
            position = position + 1 == length ? 0 : position + 1;
            const uint64_t read = position >= delay ? position - delay : length + position - delay;
            lineL[position] = float(xL[k]);
            lineR[position] = float(xR[k]);
            const size_t at = k * stride;
            const Pair y = blendPair<In>(wetPair(wet, k), xL[k], xR[k], lineL[read], lineR[read],
                                         weights.wet[at], weights.mix[at], weights.dry[at]);
            outL[k] = Out(y[0]);
            outR[k] = Out(y[1]);
        }
    }
    dryWritePosition_ = position;
}

// One millisecond record per hitBucketLength samples; `first` is the chunk's
// first sample within the block.
void Dorv::collectHits(const Weights& weights, uint32_t count, uint32_t first,
                       const kit::ProcessBlock& block) {
    const float* flag = weights.flag;
    const double rate = hitSampleRate.load(std::memory_order_relaxed);
    const double beatsPerSample = block.playing ? block.tempo / (rate * 60.0) : 0.0;
    uint32_t fill = bucketFill_;
    float low = bucketLow_;
    float high = bucketHigh_;
    auto close = [&](uint32_t k) {
        const double s = double(first + k);
        const uint64_t written = hitWritten.load(std::memory_order_relaxed);
        hitRing[written % kHitSlots].store(
            {low, high,
             block.playing ? block.beat + (s + 1.0 - hitBucketLength) * beatsPerSample : -1.0});
        hitWritten.store(written + 1, std::memory_order_release);
        fill = 0;
    };
    if (!weights.hit) {
        // No hit in the chunk: every bucket touched gets a low of 0; one that
        // opens here gets a high of 0 too.
        for (uint32_t k = 0; k < count;) {
            if (fill == 0) high = 0.0f;
            low = 0.0f;
            const uint32_t take = std::min(count - k, hitBucketLength - fill);
            fill += take;
            k += take;
            if (fill == hitBucketLength) close(k - 1);
        }
    } else {
        for (uint32_t k = 0; k < count; ++k) {
            if (fill == 0) {
                low = high = flag[k];
            } else {
                low = std::min(low, flag[k]);
                high = std::max(high, flag[k]);
            }
            if (++fill == hitBucketLength) close(k);
        }
    }
    bucketFill_ = fill;
    bucketLow_ = low;
    bucketHigh_ = high;
}

void Dorv::processBlock(kit::ProcessBlock& block) {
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

template <class In, class Out>
void Dorv::run(const In* inL, const In* inR, Out* outL, Out* outR, const kit::ProcessBlock& block) {
    const uint32_t frames = block.frames;
    const double f = modulatedValue(kFrequency);
    const double p = modulatedValue(kPinch) / 100.0;
    const int up = value(kDirection) > 0.5 ? 1 : 0;
    const int n = sectionCount(modulatedValue(kAmount), f, p, up);
    // The tail follows new designs at most every 50 ms: an estimate costs
    // as much as a few hundred samples of audio, and automation redesigns
    // every block.
    if (audioDesign_.designSections(n, f, p, up)) tailPending_ = true;
    if (tailPending_ && samplesSinceTail_ >= uint64_t(dspSampleRate_ * 0.05)) {
        setTail(chainTailSamples(audioDesign_));
        tailPending_ = false;
        samplesSinceTail_ = 0;
    }
    samplesSinceTail_ += frames;

    threshold_ =
        float(std::pow(10.0, (tuning::kThresholdAtNoSensitivityDb -
                              modulatedValue(kSensitivity) * tuning::kThresholdRangeDb / 100.0) /
                                 20.0));
    hitsOnly_.target = value(kHitsOnly) > 0.5 ? 1.0f : 0.0f;
    mix_.target = float(modulatedValue(kMix) / 100.0);
    dry_.target = value(kDelta) > 0.5 ? 0.0f : 1.0f;

    BlockSetting setting;
    const double sr = dspSampleRate_;
    const double zap = sectionDelayFactor(p, up) * n * 1000.0 / std::max(1.0, f);
    setting.hold = uint64_t(zap * tuning::kGateHoldPerZap / 1000.0 * sr);
    setting.fadeIn = float(1000.0 / (tuning::kGateFadeInMs * sr));
    setting.fadeOut =
        float(1000.0 / ((tuning::kGateFadeOutPerZap * zap + tuning::kGateFadeOutMs) * sr));

    // The detector and the blend work in chunks of kChunk samples; the chain
    // runs over up to kSpan samples at once, which it needs to fill and drain
    // its pipeline less often.
    Weights weights[kSpan / kChunk];
    const uint64_t scope = scopeWritten.load(std::memory_order_relaxed);
    for (uint32_t span = 0; span < frames; span += kSpan) {
        const uint32_t spanCount = std::min(kSpan, frames - span);
        double* io = chainBuffer_.data();
        for (uint32_t c = 0; c * kChunk < spanCount; ++c) {
            const uint32_t start = span + c * kChunk;
            const uint32_t count = std::min(kChunk, frames - start);
            detect(inL + start, inR + start, count, setting, weights[c], io + 2 * c * kChunk,
                   scope + start);
            scopeWritten.store(scope + start + count, std::memory_order_release);
        }
        runChain(io, spanCount);
        for (uint32_t c = 0; c * kChunk < spanCount; ++c) {
            const uint32_t start = span + c * kChunk;
            const uint32_t count = std::min(kChunk, frames - start);
            blend(inL + start, inR + start, io + 2 * c * kChunk, count, weights[c], outL + start,
                  outR + start);
            collectHits(weights[c], count, start, block);
        }
    }
    clearNonFinite();
}

}  // namespace vrm
