/*
 * Puts the effect together on a chain kernel and answers the editor's delay queries from
 * previewDesign_, so the audio thread's design is never touched by them.
 */
#include "vrm/dorv.h"

namespace vrm {

Dorv::Dorv(const clap_host* host) : kit::Plugin(host, dorvDescriptor(), dorvParams()) {
    // The chain runs in double: 64-bit buffers keep that precision.
    takes64BitAudio = true;
    // Fills kernel_ before prepare runs; prepare selects again unless a kind was forced meanwhile.
    selectKernel(bestChainKernel());
    resetPreviewDesign();
}

Dorv::~Dorv() = default;

void Dorv::resetPreviewDesign() {
    previewDesign_.restart(48000.0);
}

void Dorv::designTone(AllpassDesign& design) const {
    const double p = modulatedValue(kPinch) / 100.0;
    const int up = value(kDirection) > 0.5 ? 1 : 0;
    const double f = modulatedValue(kFrequency);
    design.designSections(sectionCount(modulatedValue(kAmount), f, p, up), f, p, up);
}

// groupDelayMs reads targets, so the glide doesn't matter here.
double Dorv::groupDelayMs(double frequencyHz) {
    designTone(previewDesign_);
    return previewDesign_.groupDelayMs(frequencyHz);
}

}  // namespace vrm
