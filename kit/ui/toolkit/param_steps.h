// How far the pointer and the wheel move a parameter: the same for every
// control, so a drag or a notch feels alike wherever it is made.
#pragma once

namespace kit {
class Plugin;
struct ParamInfo;
}  // namespace kit

namespace kit::ui {

// Pointer travel, in view units, that crosses a control's whole range; the
// fine travel holds while Shift or Ctrl is down.
inline constexpr double kDragTravel = 220.0;
inline constexpr double kFineDragTravel = 1400.0;
// How much less a fine drag moves than a plain one over the same distance.
inline constexpr double kFineDragRatio = kDragTravel / kFineDragTravel;

// One wheel event of `notches` on the parameter, as one complete gesture:
// 2 % of its range a notch, 0.4 % when fine, never past the ends.
void stepByWheel(Plugin& plugin, const ParamInfo& info, float notches, bool fine);

}  // namespace kit::ui
