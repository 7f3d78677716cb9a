// CLAP preset discovery for a product: a factory with one provider that shows
// a host's preset indexer the product's factory presets and the user's preset
// files, without a plug-in instance. The host then loads one through the
// plug-in's "clap.preset-load" with the location and load key reported here.
//
// Crawling the factory presets touches no file. Every call works from any
// thread and keeps no state beyond what creating the provider fixed, so
// providers may run side by side.
#pragma once

#include "clap_extras.h"
#include "kit/presets/factory_preset.h"

#include <clap/plugin.h>

#include <span>

namespace kit {

struct PresetCatalogue {
    // The plug-in the presets are for: its id, name and vendor also give the
    // preset folder and the file type's name ("<name> preset").
    const clap_plugin_descriptor* plugin;
    // The product's factory presets, valid for the life of the library.
    std::span<const FactoryPreset> (*factoryPresets)();
    kit_clap_preset_discovery_provider_descriptor provider;
};

// Offered for both factory ids. The catalogue must outlive the factory.
class PresetDiscoveryFactory {
  public:
    explicit PresetDiscoveryFactory(const PresetCatalogue& catalogue);
    PresetDiscoveryFactory(const PresetDiscoveryFactory&) = delete;
    PresetDiscoveryFactory& operator=(const PresetDiscoveryFactory&) = delete;

    const kit_clap_preset_discovery_factory* clap() const { return &factory_; }
    const PresetCatalogue& catalogue() const { return *catalogue_; }
    static const PresetDiscoveryFactory* from(const kit_clap_preset_discovery_factory* factory);

  private:
    kit_clap_preset_discovery_factory factory_;  // first: from() relies on it
    const PresetCatalogue* catalogue_;
};

// True for "clap.preset-discovery-factory/2" and its draft id.
bool isPresetDiscoveryFactoryId(const char* id);

}  // namespace kit
