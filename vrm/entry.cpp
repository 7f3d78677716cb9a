// The library's one export: the CLAP entry with a factory for Dorv and one
// that shows hosts Dorv's presets.
#include "guarded.h"
#include "kit/presets/preset_discovery.h"
#include "kit/ui/window/window.h"
#include "vrm/dorv.h"
#include "vrm/look.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace vrm {
namespace {

uint32_t CLAP_ABI pluginCount(const clap_plugin_factory*) {
    return 1;
}

// Must agree with pluginCount: with a count of 1, only index 0 has a descriptor.
const clap_plugin_descriptor* CLAP_ABI pluginDescriptor(const clap_plugin_factory*,
                                                        uint32_t index) {
    return index == 0 ? dorvDescriptor() : nullptr;
}

const clap_plugin* CLAP_ABI createPlugin(const clap_plugin_factory*, const clap_host* host,
                                         const char* pluginId) {
    if (!pluginId || std::strcmp(pluginId, dorvDescriptor()->id) != 0) return nullptr;
    // With nothrow, a failed allocation gives null, which the host receives as no plugin.
    Dorv* dorv = new (std::nothrow) Dorv(host);
    if (!dorv) return nullptr;
    // The constructor leaves the look and the window factory to its caller, so code that creates a
    // Dorv elsewhere and wants the same editor must set them too.
    dorv->palette = dorvPalette();
    dorv->headerMark = headerMark();
    dorv->editorFactory = kit::ui::createWindow;
    dorv->setKind(kit::PluginKind::Effect);
    return dorv->clapPlugin();
}

const clap_plugin_factory kFactory = {kit::guarded<pluginCount>, kit::guarded<pluginDescriptor>,
                                      kit::guarded<createPlugin>};

const kit::PresetCatalogue kPresetCatalogue = {
    dorvDescriptor(),
    dorvFactoryPresets,
    {KIT_CLAP_VERSION, "io.tvq.dorv.presets", "Dorv presets", "Tolvo"},
};
// Defined after the catalogue it is built from, since objects in one file are initialised in the
// order of their definitions.
const kit::PresetDiscoveryFactory kPresetDiscovery(kPresetCatalogue);

bool CLAP_ABI entryInit(const char*) {
    return true;
}
void CLAP_ABI entryDeinit() {}
// The result is untyped: the host casts it by the id it asked for, so each id must return its own
// factory type. An unknown id gives null.
const void* CLAP_ABI entryGetFactory(const char* factoryId) {
    if (!factoryId) return nullptr;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &kFactory;
    if (kit::isPresetDiscoveryFactoryId(factoryId)) return kPresetDiscovery.clap();
    return nullptr;
}

}  // namespace

}  // namespace vrm

// Hosts look this symbol up by its exact, unmangled name. The extern also gives the const object
// external linkage, which a namespace-scope const lacks by default.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry = {
    KIT_CLAP_VERSION,
    kit::guarded<vrm::entryInit>,
    kit::guarded<vrm::entryDeinit>,
    kit::guarded<vrm::entryGetFactory>,
};
