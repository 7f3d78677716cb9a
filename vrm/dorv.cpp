#include "vrm/dorv.h"

#include <algorithm>

namespace vrm {

Dorv::Dorv(const clap_host* host) : kit::Plugin(host, dorvDescriptor(), dorvParams()) {}

Dorv::~Dorv() = default;

void Dorv::prepare(double) {}

void Dorv::reset() {}

void Dorv::processBlock(kit::ProcessBlock& block) {
    std::copy_n(block.inputL, block.frames, block.outputL);
    std::copy_n(block.inputR, block.frames, block.outputR);
}

void Dorv::buildView(kit::ui::View&) {}

}  // namespace vrm
