// "clap.remote-controls": one page, named after the plug-in, with its first
// eight parameters the host may see, in the order of the parameter table, so
// that a controller's eight knobs bind to them without mapping by hand.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

uint32_t CLAP_ABI pageCount(const clap_plugin* p) {
    return Plugin::from(p)->params().count() > 0 ? 1 : 0;
}

bool CLAP_ABI pageGet(const clap_plugin* p, uint32_t index, kit_clap_remote_controls_page* page) {
    const Plugin* plugin = Plugin::from(p);
    if (index != 0 || !page || plugin->params().count() == 0) return false;
    const char* name =
        plugin->descriptor() && plugin->descriptor()->name ? plugin->descriptor()->name : "";
    copyName(page->section_name, sizeof page->section_name, name);
    copyName(page->page_name, sizeof page->page_name, name);
    page->page_id = 0;
    page->is_for_preset = false;
    uint32_t slot = 0;
    for (const ParamInfo& info : plugin->params().table())
        if (!info.hidden && slot < KIT_CLAP_REMOTE_CONTROLS_COUNT)
            page->param_ids[slot++] = info.id;
    for (; slot < KIT_CLAP_REMOTE_CONTROLS_COUNT; ++slot) page->param_ids[slot] = CLAP_INVALID_ID;
    return true;
}

}  // namespace

const kit_clap_plugin_remote_controls clapRemoteControls = {guarded<pageCount>, guarded<pageGet>};

}  // namespace kit
