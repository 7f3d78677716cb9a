/*
 * Applies a wheel event to the normalised value as one gesture: two plain notches up from 0.50
 * give 0.54.
 */
#include "kit/ui/toolkit/param_steps.h"

#include "kit/plugin/plugin.h"

namespace kit::ui {

void stepByWheel(Plugin& plugin, const ParamInfo& info, float notches, bool fine) {
    const double t = toNormalised(info, plugin.value(info.id));
    plugin.beginGesture(info.id);
    plugin.setFromEditor(info.id, fromNormalised(info, t + notches * (fine ? 0.004 : 0.02)));
    plugin.endGesture(info.id);
}

}  // namespace kit::ui
