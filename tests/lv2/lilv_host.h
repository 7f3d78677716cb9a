// A lean LV2 host on lilv for the tests: loads one bundle, maps URIDs,
// instantiates the plug-in with a maximum block length, connects every port
// to buffers of its own, runs it, and saves and restores its state directly
// through its state interface or as lilv states (what a host project keeps).
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv2test {

class World {
  public:
    explicit World(const std::string& bundlePath);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* lilv() const { return world_; }
    // Null when the bundle holds no plug-in of that URI.
    const LilvPlugin* plugin(const char* uri) const;
    LilvNode* uri(const char* text) const { return lilv_new_uri(world_, text); }

    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }
    LV2_URID id(const std::string& uri);

  private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapId(LV2_URID_Unmap_Handle handle, LV2_URID id);

    LilvWorld* world_;
    std::map<std::string, LV2_URID> ids_;
    std::vector<const std::string*> names_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

class Plugin {
  public:
    static constexpr uint32_t kBufferFrames = 8192;
    // Ports: audio buffers of kBufferFrames samples, controls at their
    // defaults. A `maxBlock` of 0 gives the plug-in no maximum block length.
    Plugin(World& world, const LilvPlugin* plugin, double rate, uint32_t maxBlock);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* instance() const { return instance_; }
    const LilvNode* uri() const { return lilv_plugin_get_uri(plugin_); }
    uint32_t index(const char* symbol) const;
    float& control(const char* symbol) { return values_[index(symbol)]; }
    float& port(uint32_t index) { return values_[index]; }
    std::vector<float>& audio(uint32_t index) { return audio_[index]; }

    void activate() { lilv_instance_activate(instance_); }
    void deactivate() { lilv_instance_deactivate(instance_); }
    void run(uint32_t frames) { lilv_instance_run(instance_, frames); }

    // Through the plug-in's own state interface: its one property.
    std::optional<std::string> saveText();
    // The text as the property `key` (after the plug-in's URI) of `type`.
    bool restoreText(const std::string& text, const char* type = LV2_ATOM__String,
                     const char* key = "#state");
    // As a host project keeps it: a lilv state written to Turtle.
    std::string saveProject();
    bool restoreProject(const std::string& turtle);

  private:
    static void setPort(const char* symbol, void* self, const void* value, uint32_t size,
                        uint32_t type);
    static const void* getPort(const char* symbol, void* self, uint32_t* size, uint32_t* type);

    World& world_;
    const LilvPlugin* plugin_;
    int32_t maxBlock_;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_, optionsFeature_;
    std::vector<const LV2_Feature*> features_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> values_;
    std::map<uint32_t, std::vector<float>> audio_;
};

}  // namespace lv2test
