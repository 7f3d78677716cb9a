// "clap.params": the parameter table as the host sees it.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

// Answers the host's queries about parameters from the plug-in's ParamSet and hands event lists to
// its flush. A host counts the table, walks its indices to learn each id, and from then on asks by
// id alone. Nothing is kept here between calls: every function starts again from the plug-in
// pointer.
uint32_t CLAP_ABI paramsCount(const clap_plugin* p) {
    return uint32_t(Plugin::from(p)->params().count());
}

bool CLAP_ABI paramsGetInfo(const clap_plugin* p, uint32_t index, clap_param_info* out) {
    const ParamSet& params = Plugin::from(p)->params();
    if (index >= params.count()) return false;
    const ParamInfo& info = params.table()[index];
    out->id = info.id;
    // This assignment sets the base that the lines below add bits to, so it has to come first. A
    // hidden parameter is not offered for automation.
    out->flags = info.hidden ? CLAP_PARAM_IS_HIDDEN : CLAP_PARAM_IS_AUTOMATABLE;
    if (isStepped(info)) out->flags |= CLAP_PARAM_IS_STEPPED;
    if (info.kind == ParamKind::Choice) out->flags |= CLAP_PARAM_IS_ENUM;
    // Hidden wins over modulatable: a parameter with both set is never offered for modulation.
    if (info.modulatable && !info.hidden) out->flags |= CLAP_PARAM_IS_MODULATABLE;
    // With no cookie handed out, a parameter is identified by its id alone.
    out->cookie = nullptr;
    copyName(out->name, sizeof out->name, info.name);
    copyName(out->module, sizeof out->module, "");
    out->min_value = info.min;
    out->max_value = info.max;
    out->default_value = info.defaultValue;
    return true;
}

bool CLAP_ABI paramsGetValue(const clap_plugin* p, clap_id id, double* out) {
    Plugin* plugin = Plugin::from(p);
    // Checked first so that an unknown id returns false and leaves `out` unwritten.
    if (!plugin->params().find(id)) return false;
    *out = plugin->value(id);
    return true;
}

bool CLAP_ABI paramsValueToText(const clap_plugin* p, clap_id id, double value, char* out,
                                uint32_t size) {
    Plugin* plugin = Plugin::from(p);
    const ParamInfo* info = plugin->params().find(id);
    // A buffer of size 0 has no room even for the terminator, so it counts as failure.
    if (!info || size == 0 || !out) return false;
    copyName(out, size, plugin->valueText(*info, value));
    return true;
}

bool CLAP_ABI paramsTextToValue(const clap_plugin* p, clap_id id, const char* text, double* out) {
    Plugin* plugin = Plugin::from(p);
    const ParamInfo* info = plugin->params().find(id);
    if (!info || !text) return false;
    // Text that gives no value ends in false with `out` untouched.
    std::optional<double> v = plugin->textValue(*info, text);
    if (!v) return false;
    *out = *v;
    return true;
}

void CLAP_ABI paramsFlush(const clap_plugin* p, const clap_input_events* in,
                          const clap_output_events* out) {
    Plugin::from(p)->flush(in, out);
}

}  // namespace

const clap_plugin_params clapParams = {guarded<paramsCount>,       guarded<paramsGetInfo>,
                                       guarded<paramsGetValue>,    guarded<paramsValueToText>,
                                       guarded<paramsTextToValue>, guarded<paramsFlush>};

}  // namespace kit
