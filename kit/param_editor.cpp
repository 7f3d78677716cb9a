// Parameter changes made in the editor (or by Dice and Mutate) reach the host
// as value events through the editor event ring.
#include "kit/plugin.h"

#include <clap/ext/params.h>

namespace kit {

bool Plugin::setFromEditor(uint32_t id, double v) {
    if (!setValue(id, v)) return false;
    paramEventRing_.push({ParamEvent::Value, id, value(id)});
    if (auto* hostParams = hostExtension<clap_host_params>(CLAP_EXT_PARAMS)) {
        hostParams->request_flush(host_);
        const ParamInfo* info = params_.find(id);
        if (info && isStepped(*info)) hostParams->rescan(host_, CLAP_PARAM_RESCAN_TEXT);
    }
    return true;
}

}  // namespace kit
