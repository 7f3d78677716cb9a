/*
 * Draws up to two small marks for a parameter, independently of each other: a square if it is
 * mapped and a dot if it has an automation state. The caller chooses both centres.
 */
#include "kit/ui/toolkit/indication_marks.h"

#include "kit/ui/toolkit/colours.h"

namespace kit::ui {
namespace {

NVGcolor colourOf(const kit_clap_color& c) {
    return nvgRGBA(c.red, c.green, c.blue, c.alpha);
}

// A colour from the host wins over the state; the switch is only the fallback.
NVGcolor automationColour(const ParamIndication& shown) {
    if (shown.automationColour) return colourOf(*shown.automationColour);
    switch (shown.automation) {
        case KIT_CLAP_PARAM_INDICATION_AUTOMATION_PLAYING:
            return role(Role::Accent);
        case KIT_CLAP_PARAM_INDICATION_AUTOMATION_RECORDING:
            return rgb(colour::recording);
        case KIT_CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING:
            return role(Role::AccentBright);
        default:  // present, not playing
            return rgb(colour::secondaryText);
    }
}

}  // namespace

void drawIndicationMarks(NVGcontext* vg, const ParamIndication& shown, Point square, Point dot) {
    if (shown.mapped) {
        nvgBeginPath(vg);
        // Half the side of 7 is taken off to centre the square on the given point, matching the
        // dot's radius of 3.5.
        nvgRoundedRect(vg, square.x - 3.5f, square.y - 3.5f, 7, 7, 1.5f);
        nvgFillColor(vg, shown.mappingColour ? colourOf(*shown.mappingColour) : role(Role::Accent));
        nvgFill(vg);
    }
    if (shown.automation != KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE) {
        nvgBeginPath(vg);
        nvgCircle(vg, dot.x, dot.y, 3.5f);
        nvgFillColor(vg, automationColour(shown));
        nvgFill(vg);
    }
}

}  // namespace kit::ui
