// Positions and sizes inside the editor, in view units (logical pixels): the
// framework's one Point, Rect and Size.
#pragma once

#include "kit/glyph/geometry.h"
#include "kit/plugin/size.h"

namespace kit::ui {

using glyph::Point;
using glyph::Rect;
using kit::Size;

}  // namespace kit::ui
