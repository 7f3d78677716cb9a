// Parameter changes made in the editor. The value is stored at once (the
// audio thread reads it in its next block); the host learns of it through
// events queued in the ring, which the next process or flush delivers; no
// rescan, which would claim a change the host has not yet been sent.
#include "kit/plugin/plugin.h"

#include <clap/ext/params.h>

namespace kit {

void Plugin::requestFlush() const {
    if (auto* params = hostExtension<clap_host_params>(CLAP_EXT_PARAMS))
        params->request_flush(host_);
}

void Plugin::requestRescan(uint32_t flags) const {
    if (auto* params = hostExtension<clap_host_params>(CLAP_EXT_PARAMS))
        params->rescan(host_, flags);
}

void Plugin::queueParamEvent(uint8_t kind, uint32_t id, double value) {
    // A full ring drops the event: the value is stored, only the host's copy lags.
    paramEventRing_.push({kind, id, value});
    requestFlush();
}

void Plugin::beginGesture(uint32_t id) {
    beginChange();
    queueParamEvent(ParamEvent::GestureBegin, id);
}

bool Plugin::setFromEditor(uint32_t id, double v) {
    if (!setValue(id, v)) return false;
    queueParamEvent(ParamEvent::Value, id, value(id));
    return true;
}

void Plugin::endGesture(uint32_t id) {
    queueParamEvent(ParamEvent::GestureEnd, id);
    endChange();
}

bool Plugin::setFromText(uint32_t id, std::string_view text) {
    const ParamInfo* info = params_.find(id);
    if (!info) return false;
    const std::optional<double> v = textValue(*info, text);
    if (!v) return false;
    beginGesture(id);
    setFromEditor(id, *v);
    endGesture(id);
    return true;
}

void Plugin::resetToDefault(uint32_t id) {
    const ParamInfo* info = params_.find(id);
    if (!info) return;
    beginGesture(id);
    setFromEditor(id, info->defaultValue);
    endGesture(id);
}

}  // namespace kit
