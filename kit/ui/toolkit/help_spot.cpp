/*
 * Registers help cards for the zoom button and, in a resizable editor, the corner grip, neither of
 * which is a widget.
 */
#include "kit/ui/toolkit/help_spot.h"

#include "kit/ui/toolkit/editor_input.h"
#include "kit/ui/toolkit/view.h"

namespace kit::ui {

void addHelpSpots(View& view, Rect zoom, bool resizable) {
    view.addHelpSpot(zoom, {"Zoom",
                            "The editor's size. Each click goes one zoom step on: 75 %, "
                            "100 %, 150 %, 200 %, then back to 75 %."});
    if (!resizable) return;
    const Size size = view.size();
    // The square has the same side and corner as the grip test in EditorInput::buttonPress, so the
    // card marks just where a drag can start.
    view.addHelpSpot({size.width - kGripSize, size.height - kGripSize, kGripSize, kGripSize},
                     {"Resize",
                      "Drag the corner to make the editor larger or smaller; the panels "
                      "and the stage take the new size."});
}

}  // namespace kit::ui
