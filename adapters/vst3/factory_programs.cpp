/*
 * Lists factory presets by acting as a small CLAP preset discovery host inside the module.
 * factoryPrograms creates the discovery providers one after another and gives each a fresh Index
 * through two callback tables: the indexer, used while init runs, and the metadata receiver, used
 * while get_metadata runs. Both carry the Index in their data pointer. A preset arrives as a run
 * of calls, beginPreset and then its details, so it is held open until the next beginPreset or the
 * final close decides whether it joins the list.
 */
#include "adapters/vst3/factory_programs.h"

#include "clap_extras.h"

#include <clap/entry.h>

#include <cstring>

extern "C" const clap_plugin_entry clap_entry;

namespace kit::vst3 {
namespace {

// What one provider declares and lists while we index it.
struct Index {
    bool factoryLocation = false;
    // Borrowed from the caller of factoryPrograms; addPluginId compares against it.
    const char* pluginId = nullptr;
    std::vector<FactoryProgram> programs;
    // The preset being read: kept unless it names other plug-ins only.
    FactoryProgram open;
    bool openForUs = true;
    bool openNamesPlugins = false;
    bool hasOpen = false;

    // False when memory ran out; nothing leaves a callback of the plug-in's.
    bool close() noexcept {
        // With pluginId "b", a preset naming "a" and "b" is kept, one naming just "a" is dropped,
        // and one naming no plug-in is kept.
        const bool keep = hasOpen && (openForUs || !openNamesPlugins);
        // Cleared before the push, so a second close adds nothing.
        hasOpen = false;
        try {
            if (keep) programs.push_back(std::move(open));
            return true;
        } catch (...) {
            return false;
        }
    }
};

Index& indexOf(const kit_clap_preset_discovery_indexer* indexer) {
    return *static_cast<Index*>(indexer->indexer_data);
}
Index& indexOf(const kit_clap_preset_discovery_metadata_receiver* receiver) {
    return *static_cast<Index*>(receiver->receiver_data);
}

bool CLAP_ABI declareFiletype(const kit_clap_preset_discovery_indexer*,
                              const kit_clap_preset_discovery_filetype*) {
    return true;
}
bool CLAP_ABI declareLocation(const kit_clap_preset_discovery_indexer* indexer,
                              const kit_clap_preset_discovery_location* location) {
    // Sets the flag only for a location that is both inside the plug-in and marked factory
    // content; others are accepted but change nothing.
    if (location && location->kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN &&
        (location->flags & KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT))
        indexOf(indexer).factoryLocation = true;
    return true;
}
bool CLAP_ABI declareSoundpack(const kit_clap_preset_discovery_indexer*,
                               const kit_clap_preset_discovery_soundpack*) {
    return true;
}
const void* CLAP_ABI indexerExtension(const kit_clap_preset_discovery_indexer*, const char*) {
    return nullptr;
}

void CLAP_ABI onError(const kit_clap_preset_discovery_metadata_receiver*, int32_t, const char*) {}
bool CLAP_ABI beginPreset(const kit_clap_preset_discovery_metadata_receiver* receiver,
                          const char* name, const char* loadKey) {
    Index& index = indexOf(receiver);
    // A preset has no end call of its own, so the previous one is settled here, before its fields
    // are overwritten.
    if (!index.close()) return false;
    // Returning true lets the provider go on; hasOpen is false by now, so details that follow for
    // this preset are dropped with it.
    if (!name || !loadKey) return true;  // a program needs a key to load it by
    try {
        index.open = {name, loadKey};
    } catch (...) {
        return false;
    }
    index.openForUs = false;
    index.openNamesPlugins = false;
    // Set after the strings are copied: if the copy throws, no half-filled preset is left open.
    index.hasOpen = true;
    return true;
}
void CLAP_ABI addPluginId(const kit_clap_preset_discovery_metadata_receiver* receiver,
                          const kit_clap_universal_plugin_id* id) {
    Index& index = indexOf(receiver);
    // Ids of another plug-in format are ignored, so a preset that names just those still counts as
    // naming none.
    if (!id || !id->abi || !id->id || std::strcmp(id->abi, "clap") != 0) return;
    index.openNamesPlugins = true;
    if (std::strcmp(id->id, index.pluginId) == 0) index.openForUs = true;
}
void CLAP_ABI setSoundpackId(const kit_clap_preset_discovery_metadata_receiver*, const char*) {}
void CLAP_ABI setFlags(const kit_clap_preset_discovery_metadata_receiver*, uint32_t) {}
void CLAP_ABI addCreator(const kit_clap_preset_discovery_metadata_receiver*, const char*) {}
void CLAP_ABI setDescription(const kit_clap_preset_discovery_metadata_receiver*, const char*) {}
void CLAP_ABI setTimestamps(const kit_clap_preset_discovery_metadata_receiver*,
                            kit_clap_timestamp_t, kit_clap_timestamp_t) {}
void CLAP_ABI addFeature(const kit_clap_preset_discovery_metadata_receiver*, const char*) {}
void CLAP_ABI addExtraInfo(const kit_clap_preset_discovery_metadata_receiver*, const char*,
                           const char*) {}

const kit_clap_preset_discovery_factory* discoveryFactory() {
    // The compat id is asked for only when the first id gives null.
    for (const char* id :
         {KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID, KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT}) {
        if (const void* f = clap_entry.get_factory(id))
            return static_cast<const kit_clap_preset_discovery_factory*>(f);
    }
    return nullptr;
}

}  // namespace

std::vector<FactoryProgram> factoryPrograms(const char* pluginId) {
    const kit_clap_preset_discovery_factory* factory = discoveryFactory();
    if (!factory || !pluginId) return {};
    std::vector<FactoryProgram> all;
    const uint32_t count = factory->count(factory);
    for (uint32_t i = 0; i < count; ++i) {
        const kit_clap_preset_discovery_provider_descriptor* d =
            factory->get_descriptor(factory, i);
        if (!d || !d->id) continue;
        // Declared before the provider is created and alive until after destroy, because the
        // indexer points at it.
        Index index;
        index.pluginId = pluginId;
        const kit_clap_preset_discovery_indexer indexer = {KIT_CLAP_VERSION, "kit VST3 programs",
                                                           nullptr,          nullptr,
                                                           nullptr,          &index,
                                                           declareFiletype,  declareLocation,
                                                           declareSoundpack, indexerExtension};
        const kit_clap_preset_discovery_provider* provider =
            factory->create(factory, &indexer, d->id);
        if (!provider) continue;
        // Locations are declared during init, so the flag is read after it; without a factory
        // location the provider is not asked for metadata.
        if (provider->init(provider) && index.factoryLocation) {
            const kit_clap_preset_discovery_metadata_receiver receiver = {
                &index,     onError,        beginPreset,   addPluginId, setSoundpackId, setFlags,
                addCreator, setDescription, setTimestamps, addFeature,  addExtraInfo};
            if (provider->get_metadata(provider, KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                       &receiver)) {
                // No beginPreset follows the last preset, so it is settled here. When get_metadata
                // fails, the presets gathered from this provider are dropped.
                index.close();
                for (FactoryProgram& program : index.programs) all.push_back(std::move(program));
            }
        }
        provider->destroy(provider);
    }
    return all;
}

}  // namespace kit::vst3
