// Everything a plug-in asked of its Host, in the order it asked.
//
// Counters are atomics because plug-ins may touch them from any thread. The
// lists are filled under the Host's lock; read them while the plug-in is not
// running on another thread (after process returns or its thread is joined).
#pragma once

#include <clap/id.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kithost {

struct ParamClear {
    clap_id paramId;
    uint32_t flags;
    bool operator==(const ParamClear&) const = default;
};

struct ResizeRequest {
    uint32_t width;
    uint32_t height;
    bool operator==(const ResizeRequest&) const = default;
};

struct LogMessage {
    int32_t severity;  // KIT_CLAP_LOG_*
    std::string text;
    bool operator==(const LogMessage&) const = default;
};

struct Timer {
    clap_id id;
    uint32_t periodMs;
    bool active;  // false once unregistered
    bool operator==(const Timer&) const = default;
};

struct MenuTarget {
    uint32_t kind;  // KIT_CLAP_CONTEXT_MENU_TARGET_KIND_*
    clap_id id;
    bool operator==(const MenuTarget&) const = default;
};

struct MenuPerform {
    std::optional<MenuTarget> target;  // empty when the plug-in passed none
    clap_id action;
    bool operator==(const MenuPerform&) const = default;
};

struct MenuPopup {
    std::optional<MenuTarget> target;
    int32_t screen;
    int32_t x;
    int32_t y;
    bool operator==(const MenuPopup&) const = default;
};

// One report of "clap.preset-load": loaded, or on_error with its message.
struct PresetLoadReport {
    uint32_t kind;  // KIT_CLAP_PRESET_DISCOVERY_LOCATION_*
    std::optional<std::string> location;
    std::optional<std::string> loadKey;
    std::optional<std::string> error;  // none: loaded
    int32_t osError = 0;
    bool operator==(const PresetLoadReport&) const = default;
};

struct HostCalls {
    // clap_host
    std::atomic<uint32_t> requestRestart{0};
    std::atomic<uint32_t> requestProcess{0};
    std::atomic<uint32_t> requestCallback{0};
    std::vector<std::string> extensionQueries;  // every get_extension id, offered or not
    // clap.params
    std::vector<uint32_t> rescanFlags;
    std::vector<ParamClear> clears;
    std::atomic<uint32_t> requestFlush{0};
    // clap.latency
    std::atomic<uint32_t> latencyChanged{0};
    // clap.timer-support
    std::vector<Timer> timers;                // every registration, in order
    std::vector<clap_id> unregisteredTimers;  // every unregister call's id, known or not
    // clap.gui
    std::atomic<uint32_t> resizeHintsChanged{0};
    std::vector<ResizeRequest> resizeRequests;
    std::atomic<uint32_t> requestShow{0};
    std::atomic<uint32_t> requestHide{0};
    std::vector<bool> closed;  // was_destroyed of each call
    // clap.state
    std::atomic<uint32_t> markDirty{0};
    // clap.log
    std::vector<LogMessage> logs;
    // clap.context-menu/1
    std::vector<std::optional<MenuTarget>> menuPopulates;
    std::vector<bool> menuItemsAdded;  // the builder's answer for each scripted item
    std::vector<MenuPerform> menuPerforms;
    std::atomic<uint32_t> menuCanPopup{0};
    std::vector<MenuPopup> menuPopups;
    // clap.preset-load/2
    std::vector<PresetLoadReport> presetLoads;
    // clap.tail
    std::atomic<uint32_t> tailChanged{0};
    // A main-thread callback made off the main thread, an audio-thread one
    // made off the audio thread, or request_flush made
    // from the audio thread: one line naming the callback.
    std::vector<std::string> threadViolations;

    void reset();
};

}  // namespace kithost
