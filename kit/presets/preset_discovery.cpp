/*
 * Answers a host's preset crawl through C function tables. factoryCreate binds a provider to the
 * catalogue and the host's indexer, providerInit declares the file type and the places to look,
 * and providerGetMetadata then describes the presets of one location to the receiver. Factory
 * presets come from the catalogue in memory, while a user preset is a file that must pass several
 * checks first. The callbacks find their C++ object again through provider_data or the factory's
 * address, and every function put in the tables is wrapped in guarded<>.
 */
#include "kit/presets/preset_discovery.h"

#include "guarded.h"
#include "kit/presets/preset_file.h"
#include "kit/presets/preset_library.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

namespace kit {
namespace fs = std::filesystem;

namespace {

// The dot belongs here because path.extension() returns it. The comparison is exact, so "Bass.TXT"
// is refused.
constexpr std::string_view kPresetExtension = ".txt";

using Receiver = kit_clap_preset_discovery_metadata_receiver;

// One provider, fixed at creation: nothing in it changes afterwards.
struct Provider {
    // The host holds a pointer to this member, and its provider_data points back at the enclosing
    // Provider. A copied Provider would still point at the first one, so it stays where
    // factoryCreate put it.
    kit_clap_preset_discovery_provider clap;
    // Borrowed, like the indexer: both must outlive the provider.
    const PresetCatalogue* catalogue;
    const kit_clap_preset_discovery_indexer* indexer;

    static const Provider& from(const kit_clap_preset_discovery_provider* provider) {
        return *static_cast<const Provider*>(provider->provider_data);
    }
    // Resolved afresh on each call, so no cached path is shared between threads. A null vendor
    // counts as an empty one; the id has no such fallback and must not be null.
    fs::path userFolder() const {
        const clap_plugin_descriptor& d = *catalogue->plugin;
        return resolvePresetFolder(presetVendorLabel(d.vendor ? d.vendor : ""), d.id);
    }
};

// Returns false so that a caller can report and fail in one statement. The 0 is CLAP's os_error
// argument: the message carries no system error code.
bool reportError(const Receiver* receiver, const std::string& message) {
    receiver->on_error(receiver, 0, message.c_str());
    return false;
}

// Call it after begin_preset, since the receiver applies the id to the preset begun last.
void addPluginId(const Provider& p, const Receiver* receiver) {
    const kit_clap_universal_plugin_id id{"clap", p.catalogue->plugin->id};
    receiver->add_plugin_id(receiver, &id);
}

bool CLAP_ABI providerInit(const kit_clap_preset_discovery_provider* provider) {
    try {
        const Provider& p = Provider::from(provider);
        const kit_clap_preset_discovery_indexer* indexer = p.indexer;
        const std::string pluginName = p.catalogue->plugin->name ? p.catalogue->plugin->name : "";
        const std::string fileType = pluginName + " preset";
        // CLAP wants the extension without its dot, unlike kPresetExtension. The name is built in
        // a local string, which must live until the indexer call returns.
        const kit_clap_preset_discovery_filetype type{fileType.c_str(), nullptr, "txt"};
        indexer->declare_filetype(indexer, &type);

        const std::string factoryName = pluginName + " factory presets";
        // The location is null because these presets sit inside the plug-in and have no path.
        const kit_clap_preset_discovery_location factory{
            KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, factoryName.c_str(),
            KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
        indexer->declare_location(indexer, &factory);

        const fs::path folder = p.userFolder();
        std::error_code ec;
        // Declared only when the folder is already there: a user who has saved nothing gets the
        // factory location alone. An error from the check counts as no folder, and init still
        // succeeds.
        if (!folder.empty() && fs::is_directory(folder, ec)) {
            const std::string userName = pluginName + " user presets";
            const std::string path = utf8Text(folder);
            const kit_clap_preset_discovery_location user{
                KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, userName.c_str(),
                KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str()};
            indexer->declare_location(indexer, &user);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Frees the whole Provider, including the struct the host's pointer refers to, so this must be the
// last call on it.
void CLAP_ABI providerDestroy(const kit_clap_preset_discovery_provider* provider) {
    delete &Provider::from(provider);
}

bool factoryMetadata(const Provider& p, const Receiver* receiver) {
    for (const FactoryPreset& preset : p.catalogue->factoryPresets()) {
        // The name is passed twice, as the text to show and as the load key, so two factory
        // presets of one name could not be told apart. A refusal by the receiver ends the crawl
        // but is no failure.
        if (!receiver->begin_preset(receiver, preset.name.c_str(), preset.name.c_str())) break;
        addPluginId(p, receiver);
        receiver->add_feature(receiver, preset.category.c_str());
        receiver->set_flags(receiver, KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    }
    return true;
}

// A user preset file, under the rule the preset browser lists them by: a
// ".txt" file right in the user folder whose name is a clean preset name.
bool fileMetadata(const Provider& p, const char* location, const Receiver* receiver) {
    if (!location) return reportError(receiver, "no preset file given");
    const fs::path path = utf8Path(location);
    // The name comes from the host and may hold line feeds, so it is escaped before it enters a
    // message.
    const std::string file = oneLineText(utf8Text(path.filename()));
    const fs::path folder = p.userFolder();
    std::error_code ec;
    // equivalent() compares the folders on disk, not their spelling, so a path through a symlink
    // to the folder passes. A file in a subfolder has another parent and is refused, as is a path
    // that cannot be looked up.
    if (folder.empty() || !fs::equivalent(path.parent_path(), folder, ec))
        return reportError(receiver, file + ": not in the user preset folder");
    // The name must survive cleaning unchanged, because PresetLibrary cleans a name before making
    // a path of it: " Bass.txt" would otherwise be listed as " Bass" but load "Bass.txt".
    const std::optional<std::string> name = presetNameOfFile(path);
    if (path.extension() != kPresetExtension || !name || name->empty() ||
        cleanPresetName(*name) != *name)
        return reportError(receiver, file + ": not named as a preset file");
    std::string why;
    // Reads the file only to validate it; the text is dropped. All checks come before
    // begin_preset, so a refused file leaves no half-described preset with the receiver.
    if (!readPresetFile(path, &why)) return reportError(receiver, why);

    // A library made for this one call reads the favourites as they are now and shares no cache
    // with other providers.
    const bool favourite = PresetLibrary(folder).isFavourite(*name);
    // No load key: the file holds a single preset, so its location is enough.
    if (!receiver->begin_preset(receiver, name->c_str(), nullptr)) return true;
    addPluginId(p, receiver);
    receiver->set_flags(receiver, KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT |
                                      (favourite ? KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE : 0));
    return true;
}

bool CLAP_ABI providerGetMetadata(const kit_clap_preset_discovery_provider* provider, uint32_t kind,
                                  const char* location, const Receiver* receiver) {
    if (!receiver) return false;
    try {
        const Provider& p = Provider::from(provider);
        if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) return factoryMetadata(p, receiver);
        if (kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE)
            return fileMetadata(p, location, receiver);
        return reportError(receiver, "unknown location kind " + std::to_string(kind));
    } catch (...) {
        return reportError(receiver, "out of memory");
    }
}

const void* CLAP_ABI providerGetExtension(const kit_clap_preset_discovery_provider*, const char*) {
    return nullptr;
}

uint32_t CLAP_ABI factoryCount(const kit_clap_preset_discovery_factory*) {
    return 1;
}

// Must agree with factoryCount: index 0 is the one provider, and any other index gives null.
const kit_clap_preset_discovery_provider_descriptor* CLAP_ABI
factoryDescriptor(const kit_clap_preset_discovery_factory* factory, uint32_t index) {
    return index == 0 ? &PresetDiscoveryFactory::from(factory)->catalogue().provider : nullptr;
}

// The host owns the result and frees it through the table's destroy entry. The indexer is only
// stored here; declarations wait for providerInit.
const kit_clap_preset_discovery_provider* CLAP_ABI
factoryCreate(const kit_clap_preset_discovery_factory* factory,
              const kit_clap_preset_discovery_indexer* indexer, const char* providerId) {
    const PresetCatalogue& catalogue = PresetDiscoveryFactory::from(factory)->catalogue();
    if (!indexer || !providerId || std::strcmp(providerId, catalogue.provider.id) != 0)
        return nullptr;
    Provider* p = new (std::nothrow) Provider{};
    if (!p) return nullptr;
    p->clap = {&catalogue.provider,          p,
               guarded<providerInit>,        guarded<providerDestroy>,
               guarded<providerGetMetadata>, guarded<providerGetExtension>};
    p->catalogue = &catalogue;
    p->indexer = indexer;
    return &p->clap;
}

}  // namespace

PresetDiscoveryFactory::PresetDiscoveryFactory(const PresetCatalogue& catalogue)
    : factory_{guarded<factoryCount>, guarded<factoryDescriptor>, guarded<factoryCreate>},
      catalogue_(&catalogue) {}

const PresetDiscoveryFactory* PresetDiscoveryFactory::from(
    const kit_clap_preset_discovery_factory* factory) {
    // The cast below is valid only while factory_ is the first member; this stops the build if
    // another member is put before it.
    static_assert(offsetof(PresetDiscoveryFactory, factory_) == 0);
    return reinterpret_cast<const PresetDiscoveryFactory*>(factory);
}

bool isPresetDiscoveryFactoryId(const char* id) {
    return id && (std::strcmp(id, KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
                  std::strcmp(id, KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0);
}

}  // namespace kit
