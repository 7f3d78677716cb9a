// What the host says about a parameter beside its value ("clap.param-indication"):
// whether a hardware control is mapped to it and whether it is automated, each
// with the colour the host gives. Main thread only; never saved.
#pragma once

#include "clap_extras.h"

#include <cstdint>
#include <optional>

namespace kit {

struct ParamIndication {
    bool mapped = false;
    std::optional<kit_clap_color> mappingColour;  // none: the host gave none
    uint32_t automation = KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE;
    std::optional<kit_clap_color> automationColour;

    bool any() const { return mapped || automation != KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE; }
};

}  // namespace kit
