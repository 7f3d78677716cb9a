// vrm::Dorv: the effect. Parameters and presets, the all-pass design, the
// audio processing and the editor layout each live in their own file.
#pragma once

#include "kit/plugin.h"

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

class Dorv final : public kit::Plugin {
  public:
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
    bool canRandomise() const override { return true; }
};

}  // namespace vrm
