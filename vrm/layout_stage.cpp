#include "vrm/layout_stage.h"

#include "kit/ui/view.h"
#include "vrm/dorv.h"

namespace vrm {

void addStage(kit::ui::View&, Dorv&, kit::ui::Rect) {}

}  // namespace vrm
