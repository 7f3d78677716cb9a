/*
 * Declares the palette and header mark that createPlugin gives a Dorv.
 */
#pragma once

#include "kit/glyph/command.h"
#include "kit/plugin/palette.h"

#include <span>

namespace vrm {

std::span<const kit::glyph::Command> headerMark();
const kit::Palette* dorvPalette();

}  // namespace vrm
