/*
 * Builds the test host in two halves: World owns the lilv world and the URID table, and Plugin
 * connects one instance to buffers of its own. Mapping runs through C callbacks whose handle is
 * the World, so a World has to outlive the Plugins made from it. State travels two ways: saveText
 * and restoreText call the plug-in's state interface over a list of properties, while saveProject
 * and restoreProject leave that to lilv and carry the port values through getPort and setPort.
 * Calls on the instance need ok() to hold first.
 */
#include "lilv_host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cstring>

namespace lv2test {

World::World(const std::string& bundlePath) : world_(lilv_world_new()) {
    // Both features carry this object's address as their handle, which is one reason a World can't
    // be copied.
    map_ = {this, mapUri};
    unmap_ = {this, unmapId};
    // lilv takes a bundle as a folder URI with a trailing slash. The path must not be empty, as
    // back() reads its last character.
    const std::string path = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, path.c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
}

World::~World() {
    lilv_world_free(world_);
}

// The result belongs to the lilv world and is never freed by the caller; only the lookup node is.
const LilvPlugin* World::plugin(const char* text) const {
    LilvNode* node = uri(text);
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return p;
}

LV2_URID World::id(const std::string& uri) {
    // Ids count up from 1 because LV2 reserves 0 for "no URID": the first URI gets 1, the second
    // 2, and a known URI keeps its id. names_ can point at the map's keys since std::map never
    // moves its nodes.
    auto [it, added] = ids_.try_emplace(uri, LV2_URID(ids_.size() + 1));
    if (added) names_.push_back(&it->first);
    return it->second;
}

LV2_URID World::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<World*>(handle)->id(uri);
}

const char* World::unmapId(LV2_URID_Unmap_Handle handle, LV2_URID id) {
    const auto& names = static_cast<World*>(handle)->names_;
    // Id 1 is names[0]; 0 and ids not handed out yet give null.
    return id >= 1 && id <= names.size() ? names[id - 1]->c_str() : nullptr;
}

Plugin::Plugin(World& world, const LilvPlugin* plugin, double rate, uint32_t maxBlock)
    : world_(world), plugin_(plugin), maxBlock_(int32_t(maxBlock)) {
    // The option points at the member maxBlock_, not at the parameter, so it stays valid for the
    // instance's life. The zeroed entry ends the list.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, world.id(LV2_BUF_SIZE__maxBlockLength), sizeof maxBlock_,
         world.id(LV2_ATOM__Int), &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    mapFeature_ = {LV2_URID__map, world.map()};
    optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
    features_ = {&mapFeature_, nullptr, nullptr};
    // The feature list ends at its first null, so with a maxBlock of 0 the plug-in is offered URID
    // mapping alone.
    if (maxBlock > 0) features_[1] = &optionsFeature_;
    if (!plugin) return;
    instance_ = lilv_plugin_instantiate(plugin, rate, features_.data());
    if (!instance_) return;
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // Sized once, before ports are connected: the plug-in keeps pointers into this vector, so
    // resizing it later would leave them dangling.
    values_.assign(ports, 0.0f);
    std::vector<float> mins(ports), maxs(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    LilvNode* audioPort = world.uri(LV2_CORE__AudioPort);
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, audioPort)) {
            audio_[p].assign(kBufferFrames, 0.0f);
            lilv_instance_connect_port(instance_, p, audio_[p].data());
        } else {
            // lilv reports a missing default as NaN, the one value unequal to itself; such a port
            // starts at 0.
            values_[p] = defaults[p] == defaults[p] ? defaults[p] : 0.0f;
            lilv_instance_connect_port(instance_, p, &values_[p]);
        }
    }
    lilv_node_free(audioPort);
}

Plugin::~Plugin() {
    if (instance_) lilv_instance_free(instance_);
}

// An unknown symbol gives UINT32_MAX, which setPort and getPort turn away by their range check.
// control() indexes directly, so its symbol must exist.
uint32_t Plugin::index(const char* symbol) const {
    LilvNode* node = lilv_new_string(world_.lilv(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    return port ? lilv_port_get_index(plugin_, port) : UINT32_MAX;
}

namespace {

const LV2_State_Interface* stateInterface(LilvInstance* instance) {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

struct Property {
    LV2_URID key = 0, type = 0;
    std::string value;  // with its terminating zero
};

// Copies the bytes, since the plug-in's value need not outlive this call.
LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                       uint32_t type, uint32_t) {
    auto* list = static_cast<std::vector<Property>*>(handle);
    list->push_back({key, type, std::string(static_cast<const char*>(value), size)});
    return LV2_STATE_SUCCESS;
}

// Hands out a pointer into the list, which therefore has to live until restore returns. Null tells
// the plug-in that the property is absent.
const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) {
    for (const Property& p : *static_cast<std::vector<Property>*>(handle))
        if (p.key == key) {
            *size = p.value.size();
            *type = p.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return p.value.data();
        }
    return nullptr;
}

}  // namespace

std::optional<std::string> Plugin::saveText() {
    const LV2_State_Interface* state = stateInterface(instance_);
    std::vector<Property> list;
    // Accepts just one shape of state: a single property of type String that ends in a zero byte,
    // which is cut off below.
    if (!state ||
        state->save(lilv_instance_get_handle(instance_), store, &list, 0, features_.data()) !=
            LV2_STATE_SUCCESS ||
        list.size() != 1 || list[0].type != world_.id(LV2_ATOM__String) || list[0].value.empty() ||
        list[0].value.back() != '\0')
        return std::nullopt;
    return list[0].value.substr(0, list[0].value.size() - 1);
}

bool Plugin::restoreText(const std::string& text, const char* type, const char* key) {
    const LV2_State_Interface* state = stateInterface(instance_);
    const std::string uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin_));
    // The size + 1 takes in the terminating zero, so even an empty text is stored as one byte.
    std::vector<Property> list = {
        {world_.id(uri + key), world_.id(type), std::string(text.c_str(), text.size() + 1)}};
    return state && state->restore(lilv_instance_get_handle(instance_), retrieve, &list, 0,
                                   features_.data()) == LV2_STATE_SUCCESS;
}

void Plugin::setPort(const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
    auto* p = static_cast<Plugin*>(self);
    const uint32_t i = p->index(symbol);
    // An unknown symbol or a value that isn't the size of a float is dropped without notice.
    if (i < p->values_.size() && size == sizeof(float)) std::memcpy(&p->values_[i], value, size);
}

const void* Plugin::getPort(const char* symbol, void* self, uint32_t* size, uint32_t* type) {
    auto* p = static_cast<Plugin*>(self);
    const uint32_t i = p->index(symbol);
    // Audio ports also have a slot in values_, but it isn't connected to anything, so they report
    // no value.
    if (i >= p->values_.size() || p->audio_.count(i)) return nullptr;
    *size = sizeof(float);
    *type = p->world_.id(LV2_ATOM__Float);
    return &p->values_[i];
}

std::string Plugin::saveProject() {
    LilvState* state =
        lilv_state_new_from_instance(plugin_, instance_, world_.map(), nullptr, nullptr, nullptr,
                                     nullptr, getPort, this, 0, features_.data());
    if (!state) return "";
    // lilv allocates the Turtle text, so it is copied and then released with lilv_free.
    char* text = lilv_state_to_string(world_.lilv(), world_.map(), world_.unmap(), state,
                                      "urn:dorv:test:state", nullptr);
    std::string out = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return out;
}

bool Plugin::restoreProject(const std::string& turtle) {
    LilvState* state = lilv_state_new_from_string(world_.lilv(), world_.map(), turtle.c_str());
    if (!state) return false;
    // Sets the ports through setPort and passes the properties to the plug-in. The true below says
    // only that the Turtle was read; callers check the resulting state themselves.
    lilv_state_restore(state, instance_, setPort, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

}  // namespace lv2test
