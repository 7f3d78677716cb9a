// A parameter's value in a box, as the controls show it and let it be typed:
// the box's width, its face, and a running text entry drawn inside it.
#pragma once

#include "kit/ui/toolkit/geometry.h"

#include <string>

struct NVGcontext;

namespace kit {
class Plugin;
struct ParamInfo;
}  // namespace kit

namespace kit::ui {

inline constexpr const char* kValueFont = "mono";
inline constexpr float kValueSize = 12.0f;

// The widest of the value texts of the current value, min, max and default,
// plus 16, at least 36: a box that does not jump while the value moves.
float valueBoxWidthOf(NVGcontext* vg, const Plugin& plugin, const ParamInfo& info);
void fillValueBox(NVGcontext* vg, Rect box);
// The text being typed, centred in `box`, with its caret; the text shows as
// selected while the next typed character would replace it.
void drawValueEntry(NVGcontext* vg, Rect box, const std::string& text, bool replaceOnType);

}  // namespace kit::ui
