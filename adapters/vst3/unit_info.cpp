// IUnitInfo: one root unit with the plug-in's factory presets as its program
// list, and the program change parameter hosts set to choose one. Choosing a
// program loads that preset through the plug-in's "clap.preset-load", as the
// plug-in's own browser does (one undo step); the plug-in then has the host
// read its values again. The processor's copy of the parameter is not
// needed: the controller is the same object. A host that sets it from
// another thread gets the preset loaded on the main thread at the next
// deliver().
#include "guarded.h"
#include "adapters/vst3/component.h"
#include "adapters/vst3/component_faces.h"
#include "adapters/vst3/utf16.h"

#include <algorithm>
#include <cmath>

namespace kit::vst3 {
namespace {

using faces::queryInterface;
using faces::ref;
using faces::self;
using faces::unref;

constexpr int32_t kRootUnit = 0;
constexpr int32_t kNoParent = -1;
constexpr int32_t kNoList = -1;

int32_t V3_API getUnitCount(void*) {
    return 1;
}
v3_result V3_API getUnitInfo(void* s, int32_t index, v3_unit_info* info) {
    if (index != 0 || !info) return V3_INVALID_ARG;
    info->id = kRootUnit;
    info->parent_unit_id = kNoParent;
    toUtf16("Root", info->name, 128);
    info->program_list_id = self(s)->programCount() > 0 ? Component::kProgramListId : kNoList;
    return V3_OK;
}
int32_t V3_API getProgramListCount(void* s) {
    return self(s)->programCount() > 0 ? 1 : 0;
}
v3_result V3_API getProgramListInfo(void* s, int32_t index, v3_program_list_info* info) {
    if (index != 0 || !info || self(s)->programCount() == 0) return V3_INVALID_ARG;
    info->id = Component::kProgramListId;
    toUtf16("Factory Presets", info->name, 128);
    info->programCount = self(s)->programCount();
    return V3_OK;
}
v3_result V3_API getProgramName(void* s, int32_t list, int32_t index, v3_str_128 name) {
    const FactoryProgram* program =
        list == Component::kProgramListId ? self(s)->program(index) : nullptr;
    if (!program || !name) return V3_INVALID_ARG;
    toUtf16(program->name, name, 128);
    return V3_OK;
}
v3_result V3_API getProgramInfo(void*, int32_t, int32_t, const char*, v3_str_128) {
    return V3_FALSE;
}
v3_result V3_API hasProgramPitchNames(void*, int32_t, int32_t) {
    return V3_FALSE;
}
v3_result V3_API getProgramPitchName(void*, int32_t, int32_t, int16_t, v3_str_128) {
    return V3_FALSE;
}
int32_t V3_API getSelectedUnit(void*) {
    return kRootUnit;
}
v3_result V3_API selectUnit(void*, int32_t unit) {
    return unit == kRootUnit ? V3_OK : V3_INVALID_ARG;
}
v3_result V3_API getUnitByBus(void*, int32_t, int32_t, int32_t, int32_t, int32_t* unit) {
    if (!unit) return V3_INVALID_ARG;
    *unit = kRootUnit;
    return V3_OK;
}
v3_result V3_API setUnitProgramData(void*, int32_t, int32_t, v3_bstream**) {
    return V3_NOT_IMPLEMENTED;
}

}  // namespace

extern const v3_unit_information_cpp kUnitInfoTable;
const v3_unit_information_cpp kUnitInfoTable = {
    {kit::guarded<faces::queryInterface, V3_INTERNAL_ERR>, kit::guarded<faces::ref>,
     kit::guarded<faces::unref>},
    {kit::guarded<getUnitCount>, kit::guarded<getUnitInfo, V3_INTERNAL_ERR>,
     kit::guarded<getProgramListCount>, kit::guarded<getProgramListInfo, V3_INTERNAL_ERR>,
     kit::guarded<getProgramName, V3_INTERNAL_ERR>, kit::guarded<getProgramInfo, V3_INTERNAL_ERR>,
     kit::guarded<hasProgramPitchNames, V3_INTERNAL_ERR>,
     kit::guarded<getProgramPitchName, V3_INTERNAL_ERR>, kit::guarded<getSelectedUnit>,
     kit::guarded<selectUnit, V3_INTERNAL_ERR>, kit::guarded<getUnitByBus, V3_INTERNAL_ERR>,
     kit::guarded<setUnitProgramData, V3_INTERNAL_ERR>},
};

void Component::readPrograms() {
    programs_.clear();
    currentProgram_ = -1;
    presetLoad_ = nullptr;
    if (params_.find(kProgramParamId)) return;  // the plug-in took the id: no programs
    for (const char* id : {KIT_CLAP_EXT_PRESET_LOAD, KIT_CLAP_EXT_PRESET_LOAD_COMPAT}) {
        if (!presetLoad_)
            presetLoad_ = static_cast<const kit_clap_plugin_preset_load*>(
                plugin_->get_extension(plugin_, id));
    }
    if (presetLoad_) programs_ = factoryPrograms(descriptor_->id);
}

const FactoryProgram* Component::program(int32_t index) const {
    return index >= 0 && index < programCount() ? &programs_[size_t(index)] : nullptr;
}

int32_t Component::programIndex(double normalised) const {
    const int32_t last = programCount() - 1;
    if (last <= 0 || !std::isfinite(normalised)) return 0;
    return int32_t(std::lround(std::clamp(normalised, 0.0, 1.0) * last));
}

// Before a program is chosen the parameter reads as the first one.
double Component::programNormalised(int32_t index) const {
    const int32_t last = programCount() - 1;
    return last > 0 && index > 0 ? double(index) / last : 0.0;
}

void Component::describeProgramParam(v3_param_info* out) const {
    out->param_id = kProgramParamId;
    toUtf16("Program", out->title, 128);
    toUtf16("Prg", out->short_title, 128);
    toUtf16("", out->units, 128);
    out->step_count = programCount() - 1;
    out->default_normalised_value = 0.0;
    out->unit_id = kRootUnit;
    out->flags = V3_PARAM_PROGRAM_CHANGE | V3_PARAM_IS_LIST;
}

bool Component::selectProgram(int32_t index) {
    const FactoryProgram* chosen = program(index);
    if (!chosen || !presetLoad_ ||
        !presetLoad_->from_location(plugin_, KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                    chosen->loadKey.c_str()))
        return false;
    currentProgram_ = index;
    return true;
}

void Component::loadWantedProgram() {
    const int32_t wanted = programWanted_.exchange(-1, std::memory_order_acq_rel);
    if (wanted >= 0 && wanted != currentProgram_) selectProgram(wanted);
}

}  // namespace kit::vst3
