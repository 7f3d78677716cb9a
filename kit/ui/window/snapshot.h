// Snapshot mode: PNG images of the editor, the exported product mark, and the
// frame statistics line, all asked for through KIT_SHOT* variables.
#pragma once

#include "kit/glyph/pen.h"

#include <nanovg.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kit::ui {

// The variable's value when it is set and not empty.
std::optional<std::string> shotVariable(const char* name);

// Writes the w x h pixels of the frame just drawn (before the swap) as a PNG.
bool savePng(const std::string& path, int width, int height);

// path + ".svg", path + ".png" (transparent) and path + "-dark.png".
void exportMark(NVGcontext* vg, glyph::Glyph mark, uint32_t accent, const std::string& path);

// The line printed to standard output when a window closes under KIT_SHOT.
std::string statisticsLine(int busiestSecond, unsigned frameDivider, double drawTimeSeconds);

}  // namespace kit::ui
