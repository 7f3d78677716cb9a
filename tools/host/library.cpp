/*
 * Opens a shared object and brings its clap_entry up step by step, each step checked before the
 * next relies on it. A failed step undoes what was already done, writes one message and returns
 * null. The constructor therefore receives a loaded handle, an initialised entry and a complete
 * factory, and the lookup methods use them without null checks. Teardown runs in the reverse order
 * of opening.
 */
#include "host/library.h"

#include "host/shared_object.h"

namespace kithost {
namespace {

// Version {1, 2, 0} becomes "1.2.0".
std::string versionText(const clap_version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.revision);
}

// A caller that passes a null error pointer gets only the null result.
void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string* error) {
    std::string why;
    void* handle = openSharedObject(path, &why);
    if (!handle) {
        fail(error, "cannot load " + path + ": " + why);
        return nullptr;
    }
    auto* entry = static_cast<const clap_plugin_entry*>(findSymbol(handle, "clap_entry"));
    if (!entry) {
        closeSharedObject(handle);
        fail(error, path + " is not a CLAP plug-in: it exports no clap_entry");
        return nullptr;
    }
    if (!clap_version_is_compatible(entry->clap_version)) {
        // The text is built before the close because entry points into the shared object, which
        // may be unmapped afterwards.
        const std::string version = versionText(entry->clap_version);
        closeSharedObject(handle);
        fail(error, path + " speaks CLAP " + version + ", which this host cannot use");
        return nullptr;
    }
    if (!entry->init || !entry->deinit || !entry->get_factory) {
        closeSharedObject(handle);
        fail(error, path + " has an incomplete clap_entry (a null function)");
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        // A refused init must not be followed by deinit.
        closeSharedObject(handle);
        fail(error, path + ": clap_entry.init refused the plug-in");
        return nullptr;
    }
    auto* factory =
        static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || !factory->get_plugin_descriptor ||
        !factory->create_plugin) {
        // init has succeeded by this point, so unlike the earlier failures this one owes the entry
        // a deinit, made while its code is still loaded.
        entry->deinit();
        closeSharedObject(handle);
        fail(error, path + " offers no usable plug-in factory");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(path, handle, entry, factory));
}

PluginLibrary::PluginLibrary(std::string path, void* handle, const clap_plugin_entry* entry,
                             const clap_plugin_factory* factory)
    : path_(std::move(path)), handle_(handle), entry_(entry), factory_(factory) {}

PluginLibrary::~PluginLibrary() {
    // deinit is code inside the shared object, so it has to run before the handle is closed.
    entry_->deinit();
    closeSharedObject(handle_);
}

const void* PluginLibrary::findFactory(const char* id) const {
    return id ? entry_->get_factory(id) : nullptr;
}

uint32_t PluginLibrary::pluginCount() const {
    return factory_->get_plugin_count(factory_);
}

const clap_plugin_descriptor* PluginLibrary::descriptor(uint32_t index) const {
    // With two plug-ins, index 2 is already out of range and never reaches the factory.
    if (index >= pluginCount()) return nullptr;
    return factory_->get_plugin_descriptor(factory_, index);
}

const clap_plugin_descriptor* PluginLibrary::descriptorById(std::string_view pluginId) const {
    const uint32_t count = pluginCount();
    for (uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor* d = factory_->get_plugin_descriptor(factory_, i);
        // Null descriptors and null ids are skipped, and the first match wins if an id occurs
        // twice.
        if (d && d->id && pluginId == d->id) return d;
    }
    return nullptr;
}

}  // namespace kithost
