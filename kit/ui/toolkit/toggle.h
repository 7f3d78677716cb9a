// kit::ui::Toggle: a single on/off key for one parameter.
#pragma once

#include "kit/ui/toolkit/toggles.h"

namespace kit::ui {

class Toggle : public Toggles {
  public:
    Toggle(Plugin& plugin, uint32_t paramId, Rect bounds, std::string label = {})
        : Toggles(plugin, bounds, {{paramId, std::move(label)}}) {}
};

}  // namespace kit::ui
