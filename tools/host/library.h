// A .clap file opened for use: the shared object, its clap_entry (initialised
// with the file's path) and its plug-in factory. The entry is deinitialised
// and the file closed when the PluginLibrary goes away, so every Instance
// made from it must be gone by then.
#pragma once

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kithost {

class PluginLibrary {
  public:
    // Null, with one line in *error, when the file cannot be loaded, has no
    // usable clap_entry, speaks an incompatible CLAP version, refuses init or
    // offers no plug-in factory.
    static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string* error);

    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return path_; }
    const clap_plugin_entry& entry() const { return *entry_; }
    clap_version entryVersion() const { return entry_->clap_version; }

    const clap_plugin_factory* factory() const { return factory_; }
    // Any factory the entry offers, or null.
    const void* findFactory(const char* id) const;

    uint32_t pluginCount() const;
    // Null when `index` is out of range or the factory has no descriptor there.
    const clap_plugin_descriptor* descriptor(uint32_t index) const;
    const clap_plugin_descriptor* descriptorById(std::string_view pluginId) const;

  private:
    PluginLibrary(std::string path, void* handle, const clap_plugin_entry* entry,
                  const clap_plugin_factory* factory);

    std::string path_;
    void* handle_;
    const clap_plugin_entry* entry_;
    const clap_plugin_factory* factory_;
};

}  // namespace kithost
