/*
 * Plays the host in CLAP preset discovery: it creates a provider, records what it declares, and
 * collects the presets it reports. open() hands the provider a C indexer record and runs its init,
 * during which the declare callbacks fill the lists of file types and locations. metadata() then
 * makes one get_metadata call with a receiver on the stack whose callbacks append to the result,
 * and crawl() repeats that over the declared locations. Breaches of the call order are written to
 * violations_ along the way rather than ending the run.
 */
#include "host/preset_indexer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kithost {
namespace fs = std::filesystem;

namespace {

// Keeps null apart from an empty string, so a result shows whether the provider gave a value at
// all.
std::optional<std::string> text(const char* s) {
    return s ? std::optional<std::string>(s) : std::nullopt;
}

// The current factory id is tried before the compatibility one, so a library offering both is used
// through the current one.
const kit_clap_preset_discovery_factory* discoveryFactory(const PluginLibrary& library) {
    for (const char* id :
         {KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID, KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT}) {
        if (const void* f = library.findFactory(id))
            return static_cast<const kit_clap_preset_discovery_factory*>(f);
    }
    return nullptr;
}

// u8string() yields char8_t in C++20, so the bytes are copied over into the plain string that the
// C interface takes.
std::string utf8(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

// Going through u8string makes the path read the bytes as UTF-8; a plain std::string would be read
// in the native narrow encoding, which on Windows is often another one.
fs::path pathOf(const std::string& utf8Text) {
    return fs::path(std::u8string(utf8Text.begin(), utf8Text.end()));
}

}  // namespace

// The C entry points of the indexer and of one get_metadata call's receiver.
struct PresetIndexer::Callbacks {
    static PresetIndexer& of(const kit_clap_preset_discovery_indexer* indexer) {
        return *static_cast<PresetIndexer*>(indexer->indexer_data);
    }
    // Notes a declaration made at the wrong time and tells the caller whether to go on; inInit_ is
    // true only while open() runs the provider's init.
    static bool declaring(PresetIndexer& self, const char* what) {
        if (!self.inInit_) self.violations_.push_back(std::string(what) + " outside init");
        return self.inInit_;
    }
    static bool declareFiletype(const kit_clap_preset_discovery_indexer* indexer,
                                const kit_clap_preset_discovery_filetype* type) {
        PresetIndexer& self = of(indexer);
        // declaring() is asked first so that a call at the wrong time is noted even when its
        // arguments are null. Null arguments alone are refused without a note.
        if (!declaring(self, "declare_filetype") || !type || !type->name) return false;
        self.fileTypes_.push_back({type->name, text(type->description),
                                   type->file_extension ? type->file_extension : ""});
        return true;
    }
    static bool declareLocation(const kit_clap_preset_discovery_indexer* indexer,
                                const kit_clap_preset_discovery_location* location) {
        PresetIndexer& self = of(indexer);
        if (!declaring(self, "declare_location") || !location || !location->name) return false;
        const bool plugin = location->kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
        // The location must be null for the plug-in kind and set for the others. A plug-in
        // location with a path gives true != false and is refused; a file location without one
        // gives false != true and is refused too. crawl() relies on this when it dereferences the
        // location of a file.
        if (plugin != (location->location == nullptr)) {
            self.violations_.push_back("declare_location: location \"" +
                                       std::string(location->name) + "\" of the wrong form");
            return false;
        }
        self.locations_.push_back(
            {location->flags, location->name, location->kind, text(location->location)});
        return true;
    }
    static bool declareSoundpack(const kit_clap_preset_discovery_indexer* indexer,
                                 const kit_clap_preset_discovery_soundpack* pack) {
        PresetIndexer& self = of(indexer);
        if (!declaring(self, "declare_soundpack") || !pack) return false;
        // Only the number of soundpacks is kept, not their contents.
        ++self.soundpacks_;
        return true;
    }
    static const void* getExtension(const kit_clap_preset_discovery_indexer*, const char*) {
        return nullptr;
    }

    // One get_metadata call: where it asked, and what came back.
    struct Receiver {
        // Its receiver_data points back at this Receiver, which lives on the stack of metadata(),
        // so a provider must not use the record after get_metadata returns.
        kit_clap_preset_discovery_metadata_receiver clap;
        PresetIndexer& owner;
        PresetMetadata& out;
        uint32_t kind;
        std::optional<std::string> location;
        bool open = false;  // a preset was begun
    };
    static Receiver& of(const kit_clap_preset_discovery_metadata_receiver* r) {
        return *static_cast<Receiver*>(r->receiver_data);
    }
    // The preset being described, or null (and a note) when none is.
    static PresetInfo* current(const kit_clap_preset_discovery_metadata_receiver* r,
                               const char* what) {
        Receiver& self = of(r);
        if (!self.open) {
            self.owner.violations_.push_back(std::string(what) + " before begin_preset");
            return nullptr;
        }
        // Describing calls apply to the preset begun last. The pointer is good only until the next
        // begin_preset, which may move the vector's storage.
        return &self.out.presets.back();
    }
    static void onError(const kit_clap_preset_discovery_metadata_receiver* r, int32_t,
                        const char* message) {
        of(r).out.errors.push_back(message ? message : "");
    }
    static bool beginPreset(const kit_clap_preset_discovery_metadata_receiver* r, const char* name,
                            const char* loadKey) {
        Receiver& self = of(r);
        // The breach is noted, but the preset is still recorded, with the absent field left as
        // none.
        if (self.kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && (!name || !loadKey))
            self.owner.violations_.push_back("a preset of the plug-in without name or load key");
        PresetInfo info;
        info.kind = self.kind;
        info.location = self.location;
        info.name = text(name);
        info.loadKey = text(loadKey);
        self.out.presets.push_back(std::move(info));
        // Stays true for the rest of the call, so from here on presets is not empty and current()
        // may use back().
        self.open = true;
        return true;
    }
    static void addPluginId(const kit_clap_preset_discovery_metadata_receiver* r,
                            const kit_clap_universal_plugin_id* id) {
        // current() runs before the id is tested, so a call made too early is noted even with a
        // null id.
        if (PresetInfo* p = current(r, "add_plugin_id"); p && id)
            p->pluginIds.push_back({id->abi ? id->abi : "", id->id ? id->id : ""});
    }
    static void setSoundpackId(const kit_clap_preset_discovery_metadata_receiver* r, const char*) {
        // The value is dropped; current() is called just for its check of the order. Timestamps
        // and extra info are treated the same way.
        current(r, "set_soundpack_id");
    }
    static void setFlags(const kit_clap_preset_discovery_metadata_receiver* r, uint32_t flags) {
        // Setting flags to 0 still fills the optional, which keeps "no flags" apart from
        // "inherited".
        if (PresetInfo* p = current(r, "set_flags")) p->flags = flags;
    }
    static void addCreator(const kit_clap_preset_discovery_metadata_receiver* r,
                           const char* creator) {
        if (PresetInfo* p = current(r, "add_creator"); p && creator) p->creators.push_back(creator);
    }
    static void setDescription(const kit_clap_preset_discovery_metadata_receiver* r,
                               const char* description) {
        if (PresetInfo* p = current(r, "set_description")) p->description = text(description);
    }
    static void setTimestamps(const kit_clap_preset_discovery_metadata_receiver* r,
                              kit_clap_timestamp_t, kit_clap_timestamp_t) {
        current(r, "set_timestamps");
    }
    static void addFeature(const kit_clap_preset_discovery_metadata_receiver* r,
                           const char* feature) {
        if (PresetInfo* p = current(r, "add_feature"); p && feature) p->features.push_back(feature);
    }
    static void addExtraInfo(const kit_clap_preset_discovery_metadata_receiver* r, const char*,
                             const char*) {
        current(r, "add_extra_info");
    }
};

PresetIndexer::PresetIndexer() {
    indexer_.clap_version = KIT_CLAP_VERSION;
    indexer_.name = "kit-host";
    indexer_.vendor = "Tolvo";
    indexer_.url = "https://tolvo.audio";
    indexer_.version = "1.0.0";
    // The provider reaches this object through the raw pointer, so the object must keep its
    // address; it is not copyable and is handed out in a unique_ptr for that reason.
    indexer_.indexer_data = this;
    indexer_.declare_filetype = &Callbacks::declareFiletype;
    indexer_.declare_location = &Callbacks::declareLocation;
    indexer_.declare_soundpack = &Callbacks::declareSoundpack;
    indexer_.get_extension = &Callbacks::getExtension;
}

PresetIndexer::~PresetIndexer() {
    // Null when create failed. A provider whose init failed is destroyed here as well, when open()
    // drops the object.
    if (provider_) provider_->destroy(provider_);
}

std::vector<const kit_clap_preset_discovery_provider_descriptor*> PresetIndexer::providers(
    const PluginLibrary& library) {
    std::vector<const kit_clap_preset_discovery_provider_descriptor*> list;
    const kit_clap_preset_discovery_factory* factory = discoveryFactory(library);
    if (!factory) return list;
    const uint32_t count = factory->count(factory);
    for (uint32_t i = 0; i < count; ++i) {
        // Null descriptors are skipped, so the list can be shorter than count. It holds the
        // factory's own pointers, not copies.
        if (const auto* d = factory->get_descriptor(factory, i)) list.push_back(d);
    }
    return list;
}

std::unique_ptr<PresetIndexer> PresetIndexer::open(const PluginLibrary& library,
                                                   std::string_view providerId,
                                                   std::string* error) {
    const kit_clap_preset_discovery_factory* factory = discoveryFactory(library);
    if (!factory) {
        *error = library.path() + ": no preset discovery factory";
        return nullptr;
    }
    return open(factory, providerId, error);
}

// Both overloads write *error without a test, so unlike in choosePlugin it must not be null.
std::unique_ptr<PresetIndexer> PresetIndexer::open(const kit_clap_preset_discovery_factory* factory,
                                                   std::string_view providerId,
                                                   std::string* error) {
    const std::string id(providerId);
    if (!factory) {
        *error = "no preset discovery factory";
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<PresetIndexer> self(new PresetIndexer());
    // The provider receives the address of indexer_ inside the heap object; moving the returned
    // unique_ptr does not change it.
    self->provider_ = factory->create(factory, &self->indexer_, id.c_str());
    if (!self->provider_) {
        *error = "no preset provider " + id;
        return nullptr;
    }
    // The window covers init alone, so a declaration made from within create is noted as a breach
    // as well.
    self->inInit_ = true;
    const bool ok = self->provider_->init(self->provider_);
    self->inInit_ = false;
    if (!ok) {
        *error = "preset provider " + id + ": init failed";
        return nullptr;
    }
    return self;
}

PresetMetadata PresetIndexer::metadata(uint32_t kind, const char* location) {
    PresetMetadata out;
    // The C record is left empty at first because it needs the receiver's own address, which
    // exists only after this line.
    Callbacks::Receiver receiver{{}, *this, out, kind, text(location)};
    receiver.clap = {&receiver,
                     &Callbacks::onError,
                     &Callbacks::beginPreset,
                     &Callbacks::addPluginId,
                     &Callbacks::setSoundpackId,
                     &Callbacks::setFlags,
                     &Callbacks::addCreator,
                     &Callbacks::setDescription,
                     &Callbacks::setTimestamps,
                     &Callbacks::addFeature,
                     &Callbacks::addExtraInfo};
    // The callbacks fill out while this call runs. Presets and errors reported before a failure
    // are kept, with ok false.
    out.ok = provider_->get_metadata(provider_, kind, location, &receiver.clap);
    return out;
}

PresetMetadata PresetIndexer::crawl() {
    PresetMetadata all;
    // Starts true and is only ever cleared, so a provider without locations gives an empty result
    // that is ok.
    all.ok = true;
    auto take = [&](PresetMetadata one) {
        all.ok = all.ok && one.ok;
        for (PresetInfo& p : one.presets) all.presets.push_back(std::move(p));
        for (std::string& e : one.errors) all.errors.push_back(std::move(e));
    };
    auto wanted = [&](const fs::path& file) {
        for (const PresetFileType& type : fileTypes_) {
            // extension() includes the dot and covers the last part only: "a.b.fxp" gives ".fxp",
            // which matches a declared "fxp". Case counts, and with no declared type no file in a
            // folder matches.
            if (type.extension.empty() || utf8(file.extension()) == "." + type.extension)
                return true;
        }
        return false;
    };
    for (const PresetLocation& location : locations_) {
        if (location.kind != KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
            take(metadata(location.kind, nullptr));
            continue;
        }
        const fs::path root = pathOf(*location.location);
        std::error_code ec;
        // A path that is no folder, even one that does not exist, goes to the provider as
        // declared, without the extension check, so the provider's own answer ends up in the
        // result.
        if (!fs::is_directory(root, ec)) {
            take(metadata(location.kind, location.location->c_str()));
            continue;
        }
        std::vector<fs::path> files;
        // The error_code forms keep the walk from throwing. An error ends the walk of this root,
        // and the files found up to then are still asked for.
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError) && wanted(it->path())) files.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes repeated crawls report presets in the same
        // order.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) take(metadata(location.kind, utf8(file).c_str()));
    }
    return all;
}

}  // namespace kithost
