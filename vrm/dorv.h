// vrm::Dorv: the effect. Parameters and presets, the all-pass design, the
// audio processing and the editor layout each live in their own file.
#pragma once

#include "kit/plugin/plugin.h"
#include "vrm/allpass_chain.h"
#include "vrm/allpass_design.h"
#include "vrm/smoother.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vrm {

enum ParamId : uint32_t {
    kAmount = 0,
    kFrequency = 1,
    kPinch = 2,
    kDirection = 3,
    kHitsOnly = 4,
    kSensitivity = 5,
    kMix = 6,
    kDelta = 7,
};

std::span<const kit::ParamInfo> dorvParams();
const clap_plugin_descriptor* dorvDescriptor();
// The fifteen factory presets; no instance needed (preset discovery lists them).
std::span<const kit::FactoryPreset> dorvFactoryPresets();

// One millisecond of the hit history: whether any (high) or every (low) sample
// of it was a hit, and the host's beat at its first sample (-1 when stopped).
struct HitBucket {
    float low = 0.0f;
    float high = 0.0f;
    double beat = -1.0;
};

// A slot of the hit ring, which the editor reads while the audio thread writes.
struct SharedHitBucket {
    std::atomic<float> low{0.0f};
    std::atomic<float> high{0.0f};
    std::atomic<double> beat{-1.0};

    void store(const HitBucket& b) {
        low.store(b.low, std::memory_order_relaxed);
        high.store(b.high, std::memory_order_relaxed);
        beat.store(b.beat, std::memory_order_relaxed);
    }
};

// The analysis rings' atomics take no lock, so the audio thread may store into them.
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);

class Dorv final : public kit::Plugin {
  public:
    static constexpr uint32_t kScopeSize = 65536;
    static constexpr uint32_t kHitSlots = 8192;
    static constexpr uint32_t kChunk = 256;
    static constexpr uint32_t kSpan = 4 * kChunk;

    explicit Dorv(const clap_host* host);
    ~Dorv() override;

    void prepare(double sampleRate) override;
    void reset() override;
    void processBlock(kit::ProcessBlock& block) override;
    kit::Size defaultEditorSize() const override { return {1000, 600}; }
    void buildView(kit::ui::View& view) override;
    bool resizable() const override { return true; }
    kit::Size minimumEditorSize() const override { return {1000, 520}; }
    std::string_view helpText() const override;
    std::span<const kit::FactoryPreset> factoryPresets() const override;
    bool canRandomise() const override { return true; }
    void randomise(uint32_t seed) override;
    void mutate(uint32_t seed) override;
    uint32_t tailAt(double sampleRate) const override;

    // Editor thread: the chain's delay at `frequencyHz` for the current
    // settings, in ms, from the editor's own copy of the design.
    double groupDelayMs(double frequencyHz);
    // Editor thread: forgets the editor's copy of the design (48 kHz).
    void resetPreviewDesign();

    // The running chain's design (audio thread; read it only while not processing).
    const AllpassDesign& audioDesign() const { return audioDesign_; }

    // Which chain code runs: the fastest the processor has, chosen in
    // prepare, unless forced (for tests and measurements). Forcing a kind the
    // processor lacks returns false and changes nothing.
    bool forceChainKernel(ChainKernelKind kind);
    ChainKernelKind chainKernelKind() const { return kernelKind_; }

    // Analysis the editor reads without locks while the audio thread writes
    // it: the records relaxed, each count stored with release after the
    // records it counts, for the reader to load with acquire.
    std::array<std::atomic<float>, kScopeSize> scopeRing{};
    std::atomic<uint64_t> scopeWritten{0};
    std::atomic<double> scopeSampleRate{48000.0};
    std::array<SharedHitBucket, kHitSlots> hitRing{};
    std::atomic<uint64_t> hitWritten{0};
    std::atomic<double> hitSampleRate{48000.0};
    uint32_t hitBucketLength = 48;

  private:
    // What the detector needs of the current setting, fixed for one block.
    struct BlockSetting {
        uint64_t hold = 0;  // samples after a hit during which the gate opens
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
    };
    // Per sample of a chunk: hit flag and blend weights; hit when any sample
    // is one, plain when every weight leaves the chain's output as it is,
    // uniform when the weights hold through the chunk (only their first
    // entries are set).
    struct Weights {
        bool hit = false;
        bool plain = false;
        bool uniform = false;
        float flag[kChunk];
        float wet[kChunk];
        float mix[kChunk];
        float dry[kChunk];
    };

    // The audio path for float or double input and output.
    template <class In, class Out>
    void run(const In* inL, const In* inR, Out* outL, Out* outR, const kit::ProcessBlock& block);
    template <class In>
    void detect(const In* xL, const In* xR, uint32_t count, const BlockSetting& b, Weights& out,
                double* io, uint64_t scopeAt);
    template <class In>
    bool findHits(const In* xL, const In* xR, uint32_t count, float* flag, double* io,
                  uint64_t scopeAt);
    template <bool Settled>
    void weigh(uint32_t count, const BlockSetting& b, Weights& out);
    template <class In, class Out>
    void blend(const In* xL, const In* xR, const double* wet, uint32_t count,
               const Weights& weights, Out* outL, Out* outR);
    void collectHits(const Weights& weights, uint32_t count, uint32_t first,
                     const kit::ProcessBlock& block);
    // `design` for the current Amount, Frequency, Pinch and Direction.
    void designTone(AllpassDesign& design) const;
    bool selectKernel(ChainKernelKind kind);
    void runChain(double* io, uint32_t frames);
    void clearNonFinite();

    uint32_t bucketFill_ = 0;
    float bucketLow_ = 0.0f;
    float bucketHigh_ = 0.0f;
    double dspSampleRate_ = 48000.0;
    AllpassDesign audioDesign_;
    float envelope_ = 0.0f;
    float average_ = 0.0f;
    float releaseFactor_ = 0.0f;
    float averageFactor_ = 0.0f;
    float threshold_ = 0.1f;
    int32_t holdLeft_ = 0;
    uint32_t holdLength_ = 0;
    Smoother hitsOnly_;
    float gateLevel_ = 0.0f;
    uint64_t samplesSinceHit_ = kNoHit;
    Smoother mix_;
    Smoother dry_;
    std::vector<float> dryLineLeft_ = std::vector<float>(1, 0.0f);
    std::vector<float> dryLineRight_ = std::vector<float>(1, 0.0f);
    uint32_t dryDelayLength_ = 0;
    uint64_t dryWritePosition_ = 0;
    AllpassDesign previewDesign_;

    // Both channels of up to kSpan samples, interleaved, for the chain.
    std::array<double, 2 * kSpan> chainBuffer_{};
    // A new design whose tail is still to be estimated, and the samples
    // since the last estimate.
    bool tailPending_ = false;
    uint64_t samplesSinceTail_ = 0;
    ChainKernelKind kernelKind_ = ChainKernelKind::Portable;
    ChainKernel kernel_ = nullptr;
    bool kernelForced_ = false;

    static constexpr uint64_t kNoHit = UINT64_MAX;
};

}  // namespace vrm
