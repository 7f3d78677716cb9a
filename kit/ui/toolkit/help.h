// Help mode's overlay: a veil below the header, outlines around every widget
// that has help, and a card explaining the one under the pointer.
#pragma once

struct NVGcontext;

namespace kit::ui {

class View;

void drawHelpOverlay(NVGcontext* vg, const View& view);

}  // namespace kit::ui
