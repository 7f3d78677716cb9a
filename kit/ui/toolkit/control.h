// kit::ui::Control: a widget bound to one parameter of the plug-in. It answers
// the parameter menu and help mode for that parameter; drawing and input are
// left to the concrete control.
#pragma once

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/widget.h"

namespace kit::ui {

class Control : public Widget {
  public:
    // `paramId` must be in the plug-in's parameter table.
    Control(Plugin& plugin, uint32_t paramId, Rect bounds);

    std::optional<uint32_t> parameter() const override { return info->id; }
    std::optional<Help> help() const override;

    Plugin& plugin;
    const ParamInfo* info;
};

}  // namespace kit::ui
