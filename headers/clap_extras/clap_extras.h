// CLAP 1.2 records that the installed 1.1.1 headers do not declare yet.
// Layouts are the published ABI; names follow the upstream headers so that
// moving to newer headers later only means deleting those parts of this file.
// The framework's own extensions (kit.param-position, kit.param-at) are declared here too.
#pragma once

#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/string-sizes.h>
#include <clap/version.h>

#include <cstdint>

extern "C" {

// Version reported by our entry and descriptor.
#define KIT_CLAP_VERSION \
    { 1, 2, 6 }

#ifndef CLAP_PARAM_IS_ENUM
#define CLAP_PARAM_IS_ENUM (1 << 16)
#endif

// ---- clap.render -----------------------------------------------------------
static const char KIT_CLAP_EXT_RENDER[] = "clap.render";
enum { KIT_CLAP_RENDER_REALTIME = 0, KIT_CLAP_RENDER_OFFLINE = 1 };
typedef int32_t kit_clap_plugin_render_mode;
typedef struct kit_clap_plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, kit_clap_plugin_render_mode mode);
} kit_clap_plugin_render_t;

// ---- kit.param-position (the framework's own) ------------------------------
// A parameter's value as its 0..1 position on the plug-in's own control, and
// back: what a host or adapter whose automation runs 0..1 (the VST3 face)
// needs so that its lanes follow the knob's curve. Both return false for an
// unknown id or a value that is not a number.
static const char KIT_CLAP_EXT_PARAM_POSITION[] = "kit.param-position/1";
typedef struct kit_clap_plugin_param_position {
    // [thread-safe]
    bool(CLAP_ABI* to_position)(const clap_plugin_t* plugin, clap_id param_id, double value,
                                double* position);
    // [thread-safe]
    bool(CLAP_ABI* from_position)(const clap_plugin_t* plugin, clap_id param_id, double position,
                                  double* value);
} kit_clap_plugin_param_position_t;

// ---- kit.param-at (the framework's own) -----------------------------------
// The parameter whose control lies under a point of the open editor, in the
// editor window's pixels from its top left corner: what a host that learns a
// control from the mouse needs (the VST3 face's IParameterFinder). False when
// no editor is open or no parameter's control is there.
static const char KIT_CLAP_EXT_PARAM_AT[] = "kit.param-at/1";
typedef struct kit_clap_plugin_param_at {
    // [main-thread]
    bool(CLAP_ABI* find)(const clap_plugin_t* plugin, int32_t x, int32_t y, clap_id* param_id);
} kit_clap_plugin_param_at_t;

// ---- clap_color (CLAP 1.2) ------------------------------------------------
typedef struct kit_clap_color {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} kit_clap_color_t;

// ---- clap.remote-controls --------------------------------------------------
static const char KIT_CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
static const char KIT_CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";
enum { KIT_CLAP_REMOTE_CONTROLS_COUNT = 8 };
typedef struct kit_clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[KIT_CLAP_REMOTE_CONTROLS_COUNT];  // CLAP_INVALID_ID for an empty slot
    bool is_for_preset;
} kit_clap_remote_controls_page_t;
typedef struct kit_clap_plugin_remote_controls {
    // [main-thread]
    uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    // [main-thread]
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t page_index,
                        kit_clap_remote_controls_page_t* page);
} kit_clap_plugin_remote_controls_t;

// ---- clap.param-indication -------------------------------------------------
static const char KIT_CLAP_EXT_PARAM_INDICATION[] = "clap.param-indication/4";
static const char KIT_CLAP_EXT_PARAM_INDICATION_COMPAT[] = "clap.param-indication.draft/4";
enum {
    KIT_CLAP_PARAM_INDICATION_AUTOMATION_NONE = 0,
    KIT_CLAP_PARAM_INDICATION_AUTOMATION_PRESENT = 1,
    KIT_CLAP_PARAM_INDICATION_AUTOMATION_PLAYING = 2,
    KIT_CLAP_PARAM_INDICATION_AUTOMATION_RECORDING = 3,
    KIT_CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING = 4,
};
typedef struct kit_clap_plugin_param_indication {
    // The colour, label and description may be null. [main-thread]
    void(CLAP_ABI* set_mapping)(const clap_plugin_t* plugin, clap_id param_id, bool has_mapping,
                                const kit_clap_color_t* color, const char* label,
                                const char* description);
    // [main-thread]
    void(CLAP_ABI* set_automation)(const clap_plugin_t* plugin, clap_id param_id,
                                   uint32_t automation_state, const kit_clap_color_t* color);
} kit_clap_plugin_param_indication_t;

// ---- clap.log --------------------------------------------------------------
static const char KIT_CLAP_EXT_LOG[] = "clap.log";
enum {
    KIT_CLAP_LOG_DEBUG = 0,
    KIT_CLAP_LOG_INFO = 1,
    KIT_CLAP_LOG_WARNING = 2,
    KIT_CLAP_LOG_ERROR = 3,
    KIT_CLAP_LOG_FATAL = 4,
    KIT_CLAP_LOG_HOST_MISBEHAVING = 5,
    KIT_CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t kit_clap_log_severity;
typedef struct kit_clap_host_log {
    void(CLAP_ABI* log)(const clap_host_t* host, kit_clap_log_severity severity, const char* msg);
} kit_clap_host_log_t;

// ---- clap.context-menu -----------------------------------------------------
static const char KIT_CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
static const char KIT_CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

enum { KIT_CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0, KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1 };
typedef struct kit_clap_context_menu_target {
    uint32_t kind;
    clap_id id;
} kit_clap_context_menu_target_t;

enum {
    KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,
    KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,
    KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,
    KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3,
    KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,
    KIT_CLAP_CONTEXT_MENU_ITEM_TITLE = 5,
};
typedef uint32_t kit_clap_context_menu_item_kind_t;

typedef struct kit_clap_context_menu_entry {
    const char* label;
    bool is_enabled;
    clap_id action_id;
} kit_clap_context_menu_entry_t;

typedef struct kit_clap_context_menu_check_entry {
    const char* label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
} kit_clap_context_menu_check_entry_t;

typedef struct kit_clap_context_menu_submenu {
    const char* label;
    bool is_enabled;
} kit_clap_context_menu_submenu_t;

typedef struct kit_clap_context_menu_item_title {
    const char* title;
    bool is_enabled;
} kit_clap_context_menu_item_title_t;

typedef struct kit_clap_context_menu_builder {
    void* ctx;
    bool(CLAP_ABI* add_item)(const struct kit_clap_context_menu_builder* builder,
                             kit_clap_context_menu_item_kind_t item_kind, const void* item_data);
    bool(CLAP_ABI* supports)(const struct kit_clap_context_menu_builder* builder,
                             kit_clap_context_menu_item_kind_t item_kind);
} kit_clap_context_menu_builder_t;

typedef struct kit_clap_host_context_menu {
    bool(CLAP_ABI* populate)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                             const kit_clap_context_menu_builder_t* builder);
    bool(CLAP_ABI* perform)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                            clap_id action_id);
    bool(CLAP_ABI* can_popup)(const clap_host_t* host);
    bool(CLAP_ABI* popup)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                          int32_t screen_index, int32_t x, int32_t y);
} kit_clap_host_context_menu_t;

// ---- clap.tail -------------------------------------------------------------
static const char KIT_CLAP_EXT_TAIL[] = "clap.tail";
typedef struct kit_clap_plugin_tail {
    // Tail length in samples; INT32_MAX or more means infinite.
    // [main-thread, audio-thread]
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} kit_clap_plugin_tail_t;
typedef struct kit_clap_host_tail {
    // The tail has changed. [audio-thread]
    void(CLAP_ABI* changed)(const clap_host_t* host);
} kit_clap_host_tail_t;

// ---- clap.preset-load/2 ----------------------------------------------------
static const char KIT_CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static const char KIT_CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";
// The name our own hosts and tools used before the published one; same record.
static const char KIT_CLAP_EXT_PRESET_LOAD_KIT[] = "clap.preset-load";
typedef struct kit_clap_plugin_preset_load {
    // [main-thread]
    bool(CLAP_ABI* from_location)(const clap_plugin_t* plugin, uint32_t location_kind,
                                  const char* location, const char* load_key);
} kit_clap_plugin_preset_load_t;
typedef struct kit_clap_host_preset_load {
    // After from_location failed; os_error 0 when no system error applies. [main-thread]
    void(CLAP_ABI* on_error)(const clap_host_t* host, uint32_t location_kind, const char* location,
                             const char* load_key, int32_t os_error, const char* msg);
    // After from_location loaded a preset; load_key is null unless the location
    // holds several presets. [main-thread]
    void(CLAP_ABI* loaded)(const clap_host_t* host, uint32_t location_kind, const char* location,
                           const char* load_key);
} kit_clap_host_preset_load_t;

// ---- clap.preset-discovery-factory/2 ----------------------------------------
// Every call of the factory is thread-safe; a provider, an indexer and a
// metadata receiver are each used from one thread at a time.
static const char KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
static const char KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] =
    "clap.preset-discovery-factory/draft-2";

enum {
    // `location` is the path of a preset file or of a folder of them.
    KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    // `location` is null; the load key names a preset inside the plug-in.
    KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};
enum {
    KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    KIT_CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

// Seconds since the Unix epoch; 0 when unknown.
typedef uint64_t kit_clap_timestamp_t;
static const kit_clap_timestamp_t KIT_CLAP_TIMESTAMP_UNKNOWN = 0;

typedef struct kit_clap_universal_plugin_id {
    const char* abi;  // "clap", "vst3", ...
    const char* id;
} kit_clap_universal_plugin_id_t;

typedef struct kit_clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void(CLAP_ABI* on_error)(const struct kit_clap_preset_discovery_metadata_receiver* receiver,
                             int32_t os_error, const char* error_message);
    // Opens each preset; false asks the provider to stop calling.
    bool(CLAP_ABI* begin_preset)(const struct kit_clap_preset_discovery_metadata_receiver* receiver,
                                 const char* name, const char* load_key);
    void(CLAP_ABI* add_plugin_id)(
        const struct kit_clap_preset_discovery_metadata_receiver* receiver,
        const kit_clap_universal_plugin_id_t* plugin_id);
    void(CLAP_ABI* set_soundpack_id)(
        const struct kit_clap_preset_discovery_metadata_receiver* receiver,
        const char* soundpack_id);
    // Unset flags are inherited from the location.
    void(CLAP_ABI* set_flags)(const struct kit_clap_preset_discovery_metadata_receiver* receiver,
                              uint32_t flags);
    void(CLAP_ABI* add_creator)(const struct kit_clap_preset_discovery_metadata_receiver* receiver,
                                const char* creator);
    void(CLAP_ABI* set_description)(
        const struct kit_clap_preset_discovery_metadata_receiver* receiver,
        const char* description);
    void(CLAP_ABI* set_timestamps)(
        const struct kit_clap_preset_discovery_metadata_receiver* receiver,
        kit_clap_timestamp_t creation_time, kit_clap_timestamp_t modification_time);
    void(CLAP_ABI* add_feature)(const struct kit_clap_preset_discovery_metadata_receiver* receiver,
                                const char* feature);
    void(CLAP_ABI* add_extra_info)(
        const struct kit_clap_preset_discovery_metadata_receiver* receiver, const char* key,
        const char* value);
} kit_clap_preset_discovery_metadata_receiver_t;

typedef struct kit_clap_preset_discovery_filetype {
    const char* name;
    const char* description;     // optional
    const char* file_extension;  // without the dot; empty or null matches every file
} kit_clap_preset_discovery_filetype_t;

typedef struct kit_clap_preset_discovery_location {
    uint32_t flags;  // KIT_CLAP_PRESET_DISCOVERY_IS_*
    const char* name;
    uint32_t kind;         // KIT_CLAP_PRESET_DISCOVERY_LOCATION_*
    const char* location;  // null for the plug-in kind
} kit_clap_preset_discovery_location_t;

typedef struct kit_clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;   // optional
    const char* homepage_url;  // optional
    const char* vendor;        // optional
    const char* image_path;    // optional
    kit_clap_timestamp_t release_timestamp;
} kit_clap_preset_discovery_soundpack_t;

typedef struct kit_clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;  // optional
} kit_clap_preset_discovery_provider_descriptor_t;

typedef struct kit_clap_preset_discovery_provider {
    const kit_clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    // Declares the provider's file types, locations and sound packs.
    bool(CLAP_ABI* init)(const struct kit_clap_preset_discovery_provider* provider);
    void(CLAP_ABI* destroy)(const struct kit_clap_preset_discovery_provider* provider);
    bool(CLAP_ABI* get_metadata)(const struct kit_clap_preset_discovery_provider* provider,
                                 uint32_t location_kind, const char* location,
                                 const kit_clap_preset_discovery_metadata_receiver_t* receiver);
    const void*(CLAP_ABI* get_extension)(const struct kit_clap_preset_discovery_provider* provider,
                                         const char* extension_id);
} kit_clap_preset_discovery_provider_t;

typedef struct kit_clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;   // optional
    const char* url;      // optional
    const char* version;  // optional
    void* indexer_data;
    // The three declarations are made from the provider's init only.
    bool(CLAP_ABI* declare_filetype)(const struct kit_clap_preset_discovery_indexer* indexer,
                                     const kit_clap_preset_discovery_filetype_t* filetype);
    bool(CLAP_ABI* declare_location)(const struct kit_clap_preset_discovery_indexer* indexer,
                                     const kit_clap_preset_discovery_location_t* location);
    bool(CLAP_ABI* declare_soundpack)(const struct kit_clap_preset_discovery_indexer* indexer,
                                      const kit_clap_preset_discovery_soundpack_t* soundpack);
    const void*(CLAP_ABI* get_extension)(const struct kit_clap_preset_discovery_indexer* indexer,
                                         const char* extension_id);
} kit_clap_preset_discovery_indexer_t;

typedef struct kit_clap_preset_discovery_factory {
    uint32_t(CLAP_ABI* count)(const struct kit_clap_preset_discovery_factory* factory);
    const kit_clap_preset_discovery_provider_descriptor_t*(CLAP_ABI* get_descriptor)(
        const struct kit_clap_preset_discovery_factory* factory, uint32_t index);
    const kit_clap_preset_discovery_provider_t*(CLAP_ABI* create)(
        const struct kit_clap_preset_discovery_factory* factory,
        const kit_clap_preset_discovery_indexer_t* indexer, const char* provider_id);
} kit_clap_preset_discovery_factory_t;
}
