// The effect's two visual choices: its palette and the mark in the header,
// a wave whose half-periods widen from left to right.
#include "vrm/look.h"

namespace vrm {
namespace {

using kit::glyph::Command;
using kit::glyph::CommandKind;

constexpr Command kMark[] = {
    {CommandKind::MoveTo, 0.08f, 0.5f, 0, 0, 0, 0},
    {CommandKind::CubicTo, 0.2f, 0.5f, 0.116f, 0.127f, 0.164f, 0.127f},
    {CommandKind::CubicTo, 0.36f, 0.5f, 0.248f, 0.873f, 0.312f, 0.873f},
    {CommandKind::CubicTo, 0.6f, 0.5f, 0.432f, 0.127f, 0.528f, 0.127f},
    {CommandKind::CubicTo, 0.92f, 0.5f, 0.696f, 0.873f, 0.824f, 0.873f},
};

}  // namespace

std::span<const kit::glyph::Command> headerMark() {
    return kMark;
}
const kit::Palette* dorvPalette() {
    return kit::findPalette("tone");
}

}  // namespace vrm
