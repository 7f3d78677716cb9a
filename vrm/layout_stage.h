// The stage part of the effect's editor: the stage with its two traces, the
// draggable Frequency line and the stage's own buttons, placed in `content`.
#pragma once

#include "kit/ui/toolkit/geometry.h"

namespace kit::ui {
class View;
struct ScopeSource;
struct HitSource;
}  // namespace kit::ui

namespace vrm {

class Dorv;

void addStage(kit::ui::View& view, Dorv& dorv, kit::ui::Rect content);

// What the traces read of the effect's analysis rings.
kit::ui::ScopeSource scopeSource(Dorv& dorv);
kit::ui::HitSource hitSource(Dorv& dorv);

}  // namespace vrm
