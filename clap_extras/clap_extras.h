// CLAP 1.2 records that the installed 1.1.1 headers do not declare yet.
// Layouts are the published ABI; names follow the upstream headers so that
// moving to newer headers later only means deleting this file.
#pragma once

#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/version.h>

#include <cstdint>

extern "C" {

// Version reported by our entry and descriptor.
#define KIT_CLAP_VERSION \
    { 1, 2, 6 }

#ifndef CLAP_PARAM_IS_ENUM
// Bit 16 (65536) of a parameter's flags word, to be combined with the other flags by OR.
#define CLAP_PARAM_IS_ENUM (1 << 16)
#endif

// ---- clap.render -----------------------------------------------------------
static const char KIT_CLAP_EXT_RENDER[] = "clap.render";
enum { KIT_CLAP_RENDER_REALTIME = 0, KIT_CLAP_RENDER_OFFLINE = 1 };
// A fixed 32-bit type rather than the enum itself, so that both sides of the C boundary agree on
// the argument's size.
typedef int32_t kit_clap_plugin_render_mode;
// Callers reach these functions by their offset in the record, so the order and signatures of the
// members must not change. The same holds for every function table below.
typedef struct kit_clap_plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    // Takes one of the KIT_CLAP_RENDER_ values; false tells the host that the mode was not
    // applied.
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, kit_clap_plugin_render_mode mode);
} kit_clap_plugin_render_t;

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
    // There are no variable arguments, so the caller has to format the whole message beforehand.
    void(CLAP_ABI* log)(const clap_host_t* host, kit_clap_log_severity severity, const char* msg);
} kit_clap_host_log_t;

// ---- clap.context-menu -----------------------------------------------------
static const char KIT_CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
// Extension ids are compared as strings, so a host that knows only the draft name is found only by
// asking for this one as well.
static const char KIT_CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

enum { KIT_CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0, KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1 };
// The id is meaningful only for the PARAM kind, where it names the parameter the menu was opened
// on; GLOBAL leaves it unused.
typedef struct kit_clap_context_menu_target {
    uint32_t kind;
    clap_id id;
} kit_clap_context_menu_target_t;

// The kind decides which record item_data points to: the entry, check entry, submenu or title
// struct below. A separator and the end of a submenu carry no data.
enum {
    KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,
    KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,
    KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,
    // Items added after this one belong to the submenu until the matching END_SUBMENU, so the two
    // must be balanced, also when nested.
    KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3,
    KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,
    KIT_CLAP_CONTEXT_MENU_ITEM_TITLE = 5,
};
typedef uint32_t kit_clap_context_menu_item_kind_t;

// The action_id is what comes back through perform when the user picks the entry.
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

// Whoever fills in the builder keeps its own state in ctx and recovers it from the builder pointer
// that each call passes back.
typedef struct kit_clap_context_menu_builder {
    void* ctx;
    // The data is untyped, so a kind that does not match the record makes the receiver read the
    // wrong layout.
    bool(CLAP_ABI* add_item)(const struct kit_clap_context_menu_builder* builder,
                             kit_clap_context_menu_item_kind_t item_kind, const void* item_data);
    // Lets the caller find out whether a kind can be shown before adding it.
    bool(CLAP_ABI* supports)(const struct kit_clap_context_menu_builder* builder,
                             kit_clap_context_menu_item_kind_t item_kind);
} kit_clap_context_menu_builder_t;

// Two ways to show a menu: populate adds the host's items to a menu the plug-in draws, whose
// choices go to perform, or popup has the host show the menu itself.
typedef struct kit_clap_host_context_menu {
    bool(CLAP_ABI* populate)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                             const kit_clap_context_menu_builder_t* builder);
    bool(CLAP_ABI* perform)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                            clap_id action_id);
    // To be asked before popup, since a host may be unable to open a menu of its own.
    bool(CLAP_ABI* can_popup)(const clap_host_t* host);
    bool(CLAP_ABI* popup)(const clap_host_t* host, const kit_clap_context_menu_target_t* target,
                          int32_t screen_index, int32_t x, int32_t y);
} kit_clap_host_context_menu_t;

// ---- clap.tail -------------------------------------------------------------
static const char KIT_CLAP_EXT_TAIL[] = "clap.tail";
// The length is unsigned, so an infinite tail is tested as a value of at least 2147483647, not as
// a negative number.
typedef struct kit_clap_plugin_tail {
    // Tail length in samples; INT32_MAX or more means infinite.
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} kit_clap_plugin_tail_t;

// ---- clap.preset-load ------------------------------------------------------
static const char KIT_CLAP_EXT_PRESET_LOAD[] = "clap.preset-load";
enum {
    // `location` is the path of a preset file; the load key is unused.
    KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    // `location` is null; the load key names a preset inside the plug-in.
    KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};
// Look at location_kind before touching the strings, because location is null for a preset inside
// the plug-in. False reports that the preset was not loaded.
typedef struct kit_clap_plugin_preset_load {
    bool(CLAP_ABI* from_location)(const clap_plugin_t* plugin, uint32_t location_kind,
                                  const char* location, const char* load_key);
} kit_clap_plugin_preset_load_t;
}
