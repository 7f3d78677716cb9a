// Values the host sets: one call that changes several of them outside a
// gesture of the host's is a preset load of the host's, which the main thread
// records as one undo step and names after the factory preset it matches.
#include "kit/plugin/plugin.h"
#include "kit/state/state_format.h"

#include <chrono>
#include <cmath>

namespace kit {
namespace {

// Host loads closer together than this are one step (automation, a preset
// the host sends over several calls).
constexpr double kHostStepSeconds = 0.5;

double mainThreadSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A value that comes back from a host's own conversion (VST3's 0 to 1) may
// differ from the one sent in its last bits: no change.
bool Plugin::applyHostValue(const clap_event_param_value& v) {
    const ParamInfo* info = params_.find(v.param_id);
    const double before = value(v.param_id);
    if (!info || !setValue(v.param_id, v.value)) return false;
    return std::abs(value(v.param_id) - before) > 1e-9 * (info->max - info->min) &&
           hostGestures_ == 0;
}

void Plugin::countHostChanges(uint32_t changed) {
    if (changed == 0) return;
    hostWrites_.fetch_add(1, std::memory_order_release);
    if (changed < 2) return;
    hostLoads_.fetch_add(1, std::memory_order_release);
    if (host_ && host_->request_callback) host_->request_callback(host_);
}

void Plugin::settle() {
    settled_ = takeSnapshot();
    hostStepOpen_ = false;
}

void Plugin::noticeHostChanges() {
    if (changeDepth_ > 0) return;  // the open change takes in what it finds
    const uint32_t writes = hostWrites_.load(std::memory_order_acquire);
    const uint32_t loads = hostLoads_.load(std::memory_order_acquire);
    if (writes == seenHostWrites_ && loads == seenHostLoads_ && settled_) return;
    seenHostWrites_ = writes;
    const bool loaded = loads != seenHostLoads_;
    seenHostLoads_ = loads;
    Snapshot now = takeSnapshot();
    if (loaded) {
        const double t = mainThreadSeconds();
        const bool growing = hostStepOpen_ && t - lastHostLoad_ < kHostStepSeconds;
        if (!growing && settled_ && !sameSetting(now, *settled_)) {
            history_.push(std::move(*settled_));
            hostStepOpen_ = true;
        }
        lastHostLoad_ = t;
        if (const FactoryPreset* preset = factoryPresetWithCurrentValues()) {
            currentPresetName_ = std::string(preset->name);
            now.presetName = currentPresetName_;
        }
    }
    settled_ = std::move(now);
}

// The values travel through hosts as floats (LV2's ports): equal as floats is
// the same setting.
const FactoryPreset* Plugin::factoryPresetWithCurrentValues() const {
    for (const FactoryPreset& preset : factoryPresets()) {
        ParamSet values(params_.table());
        std::vector<ExtraNumber> numbers;
        if (!parseState(preset.text, values, numbers, nullptr)) continue;
        bool same = true;
        for (const ParamInfo& info : params_.table())
            same = same && float(values.value(info.id)) == float(value(info.id));
        if (same) return &preset;
    }
    return nullptr;
}

}  // namespace kit
