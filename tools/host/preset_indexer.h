// The host's side of CLAP preset discovery: the indexer a provider declares
// its file types and locations to, and the metadata receiver it reports
// presets to. A PresetIndexer creates one provider of a PluginLibrary's
// preset discovery factory, runs its init, and then asks it for the presets
// of a location or crawls every declared location as a host's browser does.
//
// It also notes every rule of the interface the provider breaks (metadata
// before begin_preset, a preset of the plug-in without name or load key, a
// location of the wrong form, declarations outside init). Its receiver takes
// every preset (begin_preset never says stop). One indexer
// is used from one thread at a time; separate indexers may run side by side.
#pragma once

#include "host/library.h"

#include "clap_extras.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kithost {

struct PresetFileType {
    std::string name;
    std::optional<std::string> description;
    std::string extension;  // without the dot; empty: every file
};

struct PresetLocation {
    uint32_t flags = 0;  // KIT_CLAP_PRESET_DISCOVERY_IS_*
    std::string name;
    uint32_t kind = 0;                    // KIT_CLAP_PRESET_DISCOVERY_LOCATION_*
    std::optional<std::string> location;  // none for the plug-in kind
};

struct PresetPluginId {
    std::string abi;
    std::string id;
    bool operator==(const PresetPluginId&) const = default;
};

// One preset as the provider reported it.
struct PresetInfo {
    uint32_t kind = 0;                    // where it was asked for
    std::optional<std::string> location;  // the location asked for
    std::optional<std::string> name;
    std::optional<std::string> loadKey;
    std::vector<PresetPluginId> pluginIds;
    std::vector<std::string> features;
    std::optional<uint32_t> flags;  // none: inherited from the location
    std::vector<std::string> creators;
    std::optional<std::string> description;
};

struct PresetMetadata {
    bool ok = false;  // what get_metadata returned (crawl: every call)
    std::vector<PresetInfo> presets;
    std::vector<std::string> errors;  // each on_error message
};

class PresetIndexer {
  public:
    // The providers of the library's preset discovery factory (either id);
    // empty when it has none.
    static std::vector<const kit_clap_preset_discovery_provider_descriptor*> providers(
        const PluginLibrary& library);
    // Creates provider `providerId` and runs its init. Null, with one line in
    // *error, when there is no factory or provider, or init fails.
    static std::unique_ptr<PresetIndexer> open(const PluginLibrary& library,
                                               std::string_view providerId, std::string* error);
    // The same with a factory the caller found (for a plug-in linked in).
    static std::unique_ptr<PresetIndexer> open(const kit_clap_preset_discovery_factory* factory,
                                               std::string_view providerId, std::string* error);
    ~PresetIndexer();
    PresetIndexer(const PresetIndexer&) = delete;
    PresetIndexer& operator=(const PresetIndexer&) = delete;

    const kit_clap_preset_discovery_provider* provider() const { return provider_; }
    const std::vector<PresetFileType>& fileTypes() const { return fileTypes_; }
    const std::vector<PresetLocation>& locations() const { return locations_; }
    size_t soundpackCount() const { return soundpacks_; }

    // get_metadata for one location.
    PresetMetadata metadata(uint32_t kind, const char* location);
    // Every declared location: the plug-in's own presets, each declared file,
    // and every file under a declared folder (sub-folders too, in path order)
    // whose extension a declared file type names.
    PresetMetadata crawl();

    const std::vector<std::string>& violations() const { return violations_; }

  private:
    PresetIndexer();
    struct Callbacks;

    kit_clap_preset_discovery_indexer indexer_;
    const kit_clap_preset_discovery_provider* provider_ = nullptr;
    bool inInit_ = false;
    std::vector<PresetFileType> fileTypes_;
    std::vector<PresetLocation> locations_;
    size_t soundpacks_ = 0;
    std::vector<std::string> violations_;
};

}  // namespace kithost
