// The stage part of the effect's editor: the stage with its two traces, the
// draggable Frequency line and the stage's own buttons, placed in `content`.
#pragma once

#include "kit/ui/geometry.h"

namespace kit::ui {
class View;
}

namespace vrm {

class Dorv;

void addStage(kit::ui::View& view, Dorv& dorv, kit::ui::Rect content);

}  // namespace vrm
