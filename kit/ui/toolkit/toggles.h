// kit::ui::Toggles: a row of on/off keys, one parameter each. A key is on
// while its parameter is above one half; a click flips it as one gesture.
#pragma once

#include "kit/ui/toolkit/key_row.h"

#include <string>
#include <vector>

namespace kit::ui {

struct ToggleEntry {
    uint32_t paramId;
    std::string label;  // empty: the parameter's name
};

class Toggles : public KeyRow {
  public:
    Toggles(Plugin& plugin, Rect bounds, const std::vector<ToggleEntry>& entries);

    bool isOn(size_t i) const override;
    void activate(size_t i) override;
};

}  // namespace kit::ui
