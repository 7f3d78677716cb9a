// "kit.param-at/1": the parameter whose control lies under a point of the
// open editor, for hosts that learn a control from the mouse.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

bool CLAP_ABI paramAt(const clap_plugin* p, int32_t x, int32_t y, clap_id* id) {
    Editor* editor = Plugin::from(p)->editor();
    if (!editor || !id) return false;
    const std::optional<uint32_t> found = editor->parameterAt(x, y);
    if (!found) return false;
    *id = *found;
    return true;
}

}  // namespace

const kit_clap_plugin_param_at clapParamAt = {guarded<paramAt>};

}  // namespace kit
