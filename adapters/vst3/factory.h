// The VST3 plug-in factory (IPluginFactory, 2 and 3) over the module's CLAP
// plug-in factory: one VST3 class per CLAP plug-in, described from its
// descriptor alone, with the class id of class_id.h.
#pragma once

#include <clap/plugin-factory.h>
#include <travesty/factory.h>

namespace kit::vst3 {

// The module's one factory object, with a reference for the caller; made on
// first use and deleted when the last reference goes.
v3_plugin_factory** factoryFor(const clap_plugin_factory* clap);

}  // namespace kit::vst3
