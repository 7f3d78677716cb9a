// "kit.param-position/1": a value's place on its control's 0..1 scale and
// back, through the same conversions the knobs use.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

#include <cmath>

namespace kit {
namespace {

bool CLAP_ABI toPosition(const clap_plugin* p, clap_id id, double value, double* position) {
    const ParamInfo* info = Plugin::from(p)->params().find(id);
    if (!info || !position || !std::isfinite(value)) return false;
    *position = toNormalised(*info, value);
    return true;
}

bool CLAP_ABI fromPosition(const clap_plugin* p, clap_id id, double position, double* value) {
    const ParamInfo* info = Plugin::from(p)->params().find(id);
    if (!info || !value || !std::isfinite(position)) return false;
    *value = fromNormalised(*info, position);
    return true;
}

}  // namespace

const kit_clap_plugin_param_position clapParamPosition = {guarded<toPosition>,
                                                          guarded<fromPosition>};

}  // namespace kit
