// kit::ui::Choice: one key per choice of a parameter; the selected key is lit
// and a click on another selects it as one gesture.
#pragma once

#include "kit/ui/toolkit/key_row.h"

namespace kit::ui {

class Choice : public KeyRow {
  public:
    Choice(Plugin& plugin, uint32_t paramId, Rect bounds);

    bool isOn(size_t i) const override;
    void activate(size_t i) override;
    bool highlighted(size_t i) const override { return isOn(i); }
};

}  // namespace kit::ui
