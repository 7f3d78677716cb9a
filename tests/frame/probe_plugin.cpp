// A small product on kit used to watch the processing frame from outside:
// one plug-in per kind, plus variants with a side-chain. It records every
// processBlock call and copies input to output.
#include "frame/probe_log.h"
#include "kit/plugin/plugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace probe {
namespace {

// Provides four CLAP plug-ins from one class and lets tests look inside them. The entry point
// hands out a factory, whose create() picks a descriptor by id, sets the kind and replaces two
// function pointers in the plug-in record. From then on process goes through a wrapper that notes
// where the host's output starts, so that processBlock can record each sub-block's offset.
// Extension queries go through another wrapper that exposes the log itself. The log's throws flag,
// set from outside, makes some callbacks throw.
constexpr kit::ParamInfo kParams[] = {
    {0, "gain", "Gain", kit::ParamKind::Percent, 0, 100, 50, {}, false, false, "", false},
    {1, "switch", "Switch", kit::ParamKind::Toggle, 0, 1, 0, {}, false, false, "", false},
};

// CLAP feature lists end with a null pointer.
const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};

#define PROBE_DESCRIPTOR(id, name) \
    { KIT_CLAP_VERSION, id, name, "Tolvo", "", "", "", "1.0.0", "Frame probe", kFeatures }

// The order matters: create() derives the kind and the side-chain from the position, with 1 the
// note effect, 2 the instrument and 3 the side-chain variant.
const clap_plugin_descriptor kDescriptors[] = {
    PROBE_DESCRIPTOR("kit.probe.effect", "Probe Effect"),
    PROBE_DESCRIPTOR("kit.probe.note-effect", "Probe Note Effect"),
    PROBE_DESCRIPTOR("kit.probe.instrument", "Probe Instrument"),
    PROBE_DESCRIPTOR("kit.probe.sidechain", "Probe Sidechain"),
};

class Probe final : public kit::Plugin {
  public:
    Probe(const clap_host* host, const clap_plugin_descriptor* d, bool sidechain)
        : kit::Plugin(host, d, kParams), sidechain_(sidechain) {
        // Reserved in advance so that adding up to 4096 calls does not regrow the list during
        // processing; clearing it keeps the room.
        log_.calls.reserve(4096);
    }

    void prepare(double rate) override {
        // Comes first, so a prepare that throws is not counted and leaves the recorded rate alone.
        throwIfAsked();
        ++log_.prepares;
        log_.preparedRate = rate;
    }
    void processBlock(kit::ProcessBlock& b) override {
        BlockCall c;
        // The distance from the start of the host's output channel: a sub-block that starts 100
        // samples in gives 100. It holds only if base_ was set for this same host block.
        c.offset = uint32_t(b.outputL - base_);
        c.frames = b.frames;
        c.param0 = value(0);
        c.param1 = value(1);
        c.playing = b.playing;
        c.tempo = b.tempo;
        c.beat = b.beat;
        c.barStart = b.barStart;
        c.numerator = b.timeSigNumerator;
        c.denominator = b.timeSigDenominator;
        c.sidechain = b.sidechainL != nullptr;
        c.sidechainSame = b.sidechainL && b.sidechainL == b.sidechainR;
        c.notes.assign(b.notes.begin(), b.notes.end());
        log_.calls.push_back(std::move(c));
        // When the host processes in place, both pointers are equal and there is nothing to copy.
        if (b.inputL != b.outputL) std::copy_n(b.inputL, b.frames, b.outputL);
        if (b.inputR != b.outputR) std::copy_n(b.inputR, b.frames, b.outputR);
    }
    kit::Size defaultEditorSize() const override { return {400, 300}; }
    void buildView(kit::ui::View&) override {}
    uint32_t latency() const override {
        throwIfAsked();
        return log_.latency;
    }
    kit::ParamInfo displayInfo(const kit::ParamInfo& info) const override {
        throwIfAsked();
        return info;
    }
    bool hasSidechain() const override { return sidechain_; }

    // The first output channel of the current host block, to express offsets.
    void setBase(const float* base) { base_ = base; }
    // Public because the extension wrapper gives its address to the tests.
    Log log_;

  private:
    void throwIfAsked() const {
        if (log_.throws) throw std::runtime_error("probe asked to throw");
    }

    bool sidechain_;
    const float* base_ = nullptr;
};

clap_process_status CLAP_ABI probeProcess(const clap_plugin* p, const clap_process* process) {
    auto* probe = static_cast<Probe*>(kit::Plugin::from(p));
    // Must happen before process(), which calls processBlock. The checks keep a block without
    // outputs or without 32-bit buffers from being dereferenced.
    if (process->audio_outputs_count > 0 && process->audio_outputs[0].data32)
        probe->setBase(process->audio_outputs[0].data32[0]);
    return probe->process(process);
}

const void* CLAP_ABI probeExtension(const clap_plugin* p, const char* id) {
    auto* probe = static_cast<Probe*>(kit::Plugin::from(p));
    // Returns the live log and not a copy, so the pointer is good only as long as the plug-in.
    // Other ids go on to the base class.
    if (id && std::strcmp(id, kExtension) == 0) return &probe->log_;
    return probe->extension(id);
}

uint32_t CLAP_ABI count(const clap_plugin_factory*) {
    return std::size(kDescriptors);
}
const clap_plugin_descriptor* CLAP_ABI descriptor(const clap_plugin_factory*, uint32_t i) {
    return i < std::size(kDescriptors) ? &kDescriptors[i] : nullptr;
}

const clap_plugin* CLAP_ABI create(const clap_plugin_factory*, const clap_host* host,
                                   const char* id) {
    for (size_t i = 0; i < std::size(kDescriptors); ++i) {
        // A null id matches no entry, so it ends in the null result below like an unknown one.
        if (!id || std::strcmp(id, kDescriptors[i].id) != 0) continue;
        // The object outlives this function and is released through the plug-in's own destroy
        // call, as CLAP lays down.
        auto* probe = new Probe(host, &kDescriptors[i], i == 3);
        probe->setKind(i == 1   ? kit::PluginKind::NoteEffect
                       : i == 2 ? kit::PluginKind::Instrument
                                : kit::PluginKind::Effect);
        // Route process and get_extension through the probe's wrappers.
        auto* record = const_cast<clap_plugin*>(probe->clapPlugin());
        // Replaced before the record is returned, so the host does not see the original pointers.
        record->process = probeProcess;
        record->get_extension = probeExtension;
        return record;
    }
    return nullptr;
}

const clap_plugin_factory kFactory = {count, descriptor, create};

bool CLAP_ABI init(const char*) {
    return true;
}
void CLAP_ABI deinit() {}
const void* CLAP_ABI factory(const char* id) {
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace
}  // namespace probe

// Hosts look this symbol up by name in the loaded library, so it needs C linkage, the export mark
// and exactly this name.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry = {KIT_CLAP_VERSION, probe::init,
                                                             probe::deinit, probe::factory};
