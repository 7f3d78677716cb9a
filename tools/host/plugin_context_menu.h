// The plug-in side of clap.context-menu/1, which clap_extras.h does not
// declare: the host asks the plug-in to fill a builder for a target, and to
// perform one of the actions it added.
#pragma once

#include "clap_extras.h"

namespace kithost {

struct PluginContextMenuExt {
    bool(CLAP_ABI* populate)(const clap_plugin_t* plugin,
                             const kit_clap_context_menu_target_t* target,
                             const kit_clap_context_menu_builder_t* builder);
    bool(CLAP_ABI* perform)(const clap_plugin_t* plugin,
                            const kit_clap_context_menu_target_t* target, clap_id action_id);
};

}  // namespace kithost
