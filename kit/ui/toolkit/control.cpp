/*
 * Looks the parameter's info up once, at construction, and answers help from that pointer.
 */
#include "kit/ui/toolkit/control.h"

namespace kit::ui {

Control::Control(Plugin& owner, uint32_t paramId, Rect area)
    : plugin(owner), info(owner.params().find(paramId)) {
    bounds = area;
}

std::optional<Help> Control::help() const {
    return Help{std::string(info->name), std::string(info->help)};
}

}  // namespace kit::ui
