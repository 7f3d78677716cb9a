// The host's marks for a parameter ("clap.param-indication"): a square while
// a controller is mapped to it, a dot while the host automates it, each in
// the host's colour (when it gives none: the accent, and for automation a
// colour per state). Controls draw them beside their own top edge.
#pragma once

#include "kit/params/param_indication.h"
#include "kit/ui/toolkit/geometry.h"

#include <nanovg.h>

namespace kit::ui {

// The square is centred on `square`, the dot on `dot`.
void drawIndicationMarks(NVGcontext* vg, const ParamIndication& shown, Point square, Point dot);

}  // namespace kit::ui
