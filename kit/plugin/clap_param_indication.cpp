// "clap.param-indication": the host tells which parameters a controller is
// mapped to and which it automates; the editor's knobs show it.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

// A transparent colour (CLAP's way of giving none) counts as no colour.
std::optional<kit_clap_color> colourOf(const kit_clap_color* colour) {
    if (!colour || colour->alpha == 0) return std::nullopt;
    return *colour;
}

void CLAP_ABI setMapping(const clap_plugin* p, clap_id id, bool hasMapping,
                         const kit_clap_color* colour, const char*, const char*) {
    Plugin::from(p)->setMappingIndication(id, hasMapping, colourOf(colour));
}

void CLAP_ABI setAutomation(const clap_plugin* p, clap_id id, uint32_t state,
                            const kit_clap_color* colour) {
    Plugin::from(p)->setAutomationIndication(id, state, colourOf(colour));
}

}  // namespace

const kit_clap_plugin_param_indication clapParamIndication = {guarded<setMapping>,
                                                              guarded<setAutomation>};

void Plugin::setMappingIndication(uint32_t id, bool mapped, std::optional<kit_clap_color> colour) {
    ParamIndication* indication = indicationSlot(id);
    if (!indication) return;
    indication->mapped = mapped;
    indication->mappingColour = mapped ? colour : std::nullopt;
    ++indicationChanges_;
}

void Plugin::setAutomationIndication(uint32_t id, uint32_t state,
                                     std::optional<kit_clap_color> colour) {
    ParamIndication* indication = indicationSlot(id);
    if (!indication || state > KIT_CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING) return;
    indication->automation = state;
    indication->automationColour =
        state == KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE ? std::nullopt : colour;
    ++indicationChanges_;
}

const ParamIndication* Plugin::indication(uint32_t id) const {
    const auto table = params_.table();
    for (size_t i = 0; i < table.size() && i < indications_.size(); ++i)
        if (table[i].id == id) return &indications_[i];
    return nullptr;
}

// The records are made at the host's first indication, one per parameter.
ParamIndication* Plugin::indicationSlot(uint32_t id) {
    const auto table = params_.table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].id != id) continue;
        if (indications_.empty()) indications_.resize(table.size());
        return &indications_[i];
    }
    return nullptr;
}

}  // namespace kit
