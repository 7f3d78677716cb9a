#include "host/host.h"

#include "clap_extras.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace kithost {
namespace {

constexpr char kName[] = "kit-host";
constexpr char kVendor[] = "Tolvo";
constexpr char kUrl[] = "https://tolvo.audio";
constexpr char kVersion[] = DORV_VERSION;

uint32_t bit(HostExtension extension) {
    return 1u << static_cast<uint32_t>(extension);
}

const char* severityName(int32_t severity) {
    switch (severity) {
        case KIT_CLAP_LOG_DEBUG:
            return "debug";
        case KIT_CLAP_LOG_INFO:
            return "info";
        case KIT_CLAP_LOG_WARNING:
            return "warning";
        case KIT_CLAP_LOG_ERROR:
            return "error";
        case KIT_CLAP_LOG_FATAL:
            return "fatal";
        case KIT_CLAP_LOG_HOST_MISBEHAVING:
            return "host misbehaving";
        case KIT_CLAP_LOG_PLUGIN_MISBEHAVING:
            return "plug-in misbehaving";
        default:
            return "unknown severity";
    }
}

std::optional<std::string> textOf(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<MenuTarget> targetOf(const kit_clap_context_menu_target* target) {
    if (!target) return std::nullopt;
    return MenuTarget{target->kind, target->id};
}

}  // namespace

const char* extensionId(HostExtension extension) {
    switch (extension) {
        case HostExtension::Params:
            return CLAP_EXT_PARAMS;
        case HostExtension::Latency:
            return CLAP_EXT_LATENCY;
        case HostExtension::Gui:
            return CLAP_EXT_GUI;
        case HostExtension::TimerSupport:
            return CLAP_EXT_TIMER_SUPPORT;
        case HostExtension::State:
            return CLAP_EXT_STATE;
        case HostExtension::Log:
            return KIT_CLAP_EXT_LOG;
        case HostExtension::ThreadCheck:
            return CLAP_EXT_THREAD_CHECK;
        case HostExtension::ContextMenu:
            return KIT_CLAP_EXT_CONTEXT_MENU;
        case HostExtension::PresetLoad:
            return KIT_CLAP_EXT_PRESET_LOAD;
        case HostExtension::Tail:
            return KIT_CLAP_EXT_TAIL;
    }
    return "";
}

// The C entry points. Each finds its Host through host_data and records the
// call; a null host pointer from a confused plug-in is ignored.
struct Host::Callbacks {
    static Host* get(const clap_host* host) { return Host::from(host); }

    // Records a violation unless on the main thread.
    static void mainThreadOnly(Host& h, const char* what) {
        if (h.isMainThread()) return;
        std::lock_guard guard(h.lock_);
        h.calls_.threadViolations.push_back(std::string(what) + " called off the main thread");
    }

    static const void* getExtension(const clap_host* host, const char* id) {
        Host* h = get(host);
        if (!h) return nullptr;
        {
            std::lock_guard guard(h->lock_);
            h->calls_.extensionQueries.push_back(id ? id : "");
        }
        if (!id) return nullptr;
        for (HostExtension e : kHostExtensions) {
            if (std::strcmp(id, extensionId(e)) == 0) return h->offers(e) ? record(e) : nullptr;
        }
        if (std::strcmp(id, KIT_CLAP_EXT_CONTEXT_MENU_COMPAT) == 0 &&
            h->offers(HostExtension::ContextMenu)) {
            return record(HostExtension::ContextMenu);
        }
        if (std::strcmp(id, KIT_CLAP_EXT_PRESET_LOAD_COMPAT) == 0 &&
            h->offers(HostExtension::PresetLoad)) {
            return record(HostExtension::PresetLoad);
        }
        return nullptr;
    }

    static const void* record(HostExtension extension) {
        static const clap_host_params params{&rescan, &clear, &requestFlush};
        static const clap_host_latency latency{&latencyChanged};
        static const clap_host_gui gui{&resizeHintsChanged, &requestResize, &requestShow,
                                       &requestHide, &closed};
        static const clap_host_timer_support timers{&registerTimer, &unregisterTimer};
        static const clap_host_state state{&markDirty};
        static const kit_clap_host_log log{&logMessage};
        static const clap_host_thread_check threads{&isMainThread, &isAudioThread};
        static const kit_clap_host_context_menu menu{&menuPopulate, &menuPerform, &menuCanPopup,
                                                     &menuPopup};
        static const kit_clap_host_preset_load presetLoad{&presetLoadError, &presetLoaded};
        static const kit_clap_host_tail tail{&tailChanged};
        switch (extension) {
            case HostExtension::Params:
                return &params;
            case HostExtension::Latency:
                return &latency;
            case HostExtension::Gui:
                return &gui;
            case HostExtension::TimerSupport:
                return &timers;
            case HostExtension::State:
                return &state;
            case HostExtension::Log:
                return &log;
            case HostExtension::ThreadCheck:
                return &threads;
            case HostExtension::ContextMenu:
                return &menu;
            case HostExtension::PresetLoad:
                return &presetLoad;
            case HostExtension::Tail:
                return &tail;
        }
        return nullptr;
    }

    // ---- clap_host ---------------------------------------------------------
    static void requestRestart(const clap_host* host) {
        if (Host* h = get(host)) {
            ++h->calls_.requestRestart;
            h->restartPending_ = true;
        }
    }
    static void requestProcess(const clap_host* host) {
        if (Host* h = get(host)) {
            ++h->calls_.requestProcess;
            h->processPending_ = true;
        }
    }
    static void requestCallback(const clap_host* host) {
        if (Host* h = get(host)) {
            ++h->calls_.requestCallback;
            h->callbackPending_ = true;
        }
    }

    // ---- clap.params -------------------------------------------------------
    static void rescan(const clap_host* host, clap_param_rescan_flags flags) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.params rescan");
        {
            std::lock_guard guard(h->lock_);
            h->calls_.rescanFlags.push_back(flags);
        }
        if (h->rescanObserver_) h->rescanObserver_(flags);
    }
    static void clear(const clap_host* host, clap_id paramId, clap_param_clear_flags flags) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.params clear");
        std::lock_guard guard(h->lock_);
        h->calls_.clears.push_back({paramId, flags});
    }
    static void requestFlush(const clap_host* host) {
        Host* h = get(host);
        if (!h) return;
        ++h->calls_.requestFlush;
        h->flushPending_ = true;
        if (h->isAudioThread()) {
            std::lock_guard guard(h->lock_);
            h->calls_.threadViolations.push_back(
                "clap.params request_flush called from the audio thread");
        }
    }

    // ---- clap.tail ---------------------------------------------------------
    static void tailChanged(const clap_host* host) {
        Host* h = get(host);
        if (!h) return;
        ++h->calls_.tailChanged;
        if (!h->isAudioThread()) {
            std::lock_guard guard(h->lock_);
            h->calls_.threadViolations.push_back("clap.tail changed called off the audio thread");
        }
    }

    // ---- clap.latency ------------------------------------------------------
    static void latencyChanged(const clap_host* host) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.latency changed");
        ++h->calls_.latencyChanged;
        if (h->answers_.onLatencyChanged) h->answers_.onLatencyChanged();
    }

    // ---- clap.gui ----------------------------------------------------------
    static void resizeHintsChanged(const clap_host* host) {
        if (Host* h = get(host)) ++h->calls_.resizeHintsChanged;
    }
    static bool requestResize(const clap_host* host, uint32_t width, uint32_t height) {
        Host* h = get(host);
        if (!h) return false;
        std::lock_guard guard(h->lock_);
        h->calls_.resizeRequests.push_back({width, height});
        return h->answers_.requestResize;
    }
    static bool requestShow(const clap_host* host) {
        Host* h = get(host);
        if (!h) return false;
        ++h->calls_.requestShow;
        return h->answers_.requestShow;
    }
    static bool requestHide(const clap_host* host) {
        Host* h = get(host);
        if (!h) return false;
        ++h->calls_.requestHide;
        return h->answers_.requestHide;
    }
    static void closed(const clap_host* host, bool wasDestroyed) {
        Host* h = get(host);
        if (!h) return;
        std::lock_guard guard(h->lock_);
        h->calls_.closed.push_back(wasDestroyed);
    }

    // ---- clap.timer-support ------------------------------------------------
    static bool registerTimer(const clap_host* host, uint32_t periodMs, clap_id* timerId) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.timer-support register_timer");
        if (!timerId || !h->answers_.registerTimer) return false;
        std::lock_guard guard(h->lock_);
        const clap_id id = h->nextTimerId_++;
        h->timers_[id] = periodMs;
        h->calls_.timers.push_back({id, periodMs, true});
        *timerId = id;
        return true;
    }
    static bool unregisterTimer(const clap_host* host, clap_id timerId) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.timer-support unregister_timer");
        std::lock_guard guard(h->lock_);
        h->calls_.unregisteredTimers.push_back(timerId);
        if (h->timers_.erase(timerId) == 0) return false;
        for (Timer& t : h->calls_.timers) {
            if (t.id == timerId) t.active = false;
        }
        return true;
    }

    // ---- clap.state --------------------------------------------------------
    static void markDirty(const clap_host* host) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.state mark_dirty");
        ++h->calls_.markDirty;
    }

    // ---- clap.log ----------------------------------------------------------
    static void logMessage(const clap_host* host, kit_clap_log_severity severity, const char* msg) {
        Host* h = get(host);
        if (!h) return;
        const char* text = msg ? msg : "";
        if (h->answers_.echoLog) std::fprintf(stderr, "[%s] %s\n", severityName(severity), text);
        std::lock_guard guard(h->lock_);
        h->calls_.logs.push_back({severity, text});
    }

    // ---- clap.thread-check -------------------------------------------------
    static bool isMainThread(const clap_host* host) {
        Host* h = get(host);
        return h && h->isMainThread();
    }
    static bool isAudioThread(const clap_host* host) {
        Host* h = get(host);
        return h && h->isAudioThread();
    }

    // ---- clap.context-menu/1 -----------------------------------------------
    static bool menuPopulate(const clap_host* host, const kit_clap_context_menu_target* target,
                             const kit_clap_context_menu_builder* builder) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.context-menu populate");
        std::vector<bool> added;
        for (const MenuItem& item : h->answers_.menuItems) {
            added.push_back(addToBuilder(builder, item));
        }
        std::lock_guard guard(h->lock_);
        h->calls_.menuPopulates.push_back(targetOf(target));
        h->calls_.menuItemsAdded.insert(h->calls_.menuItemsAdded.end(), added.begin(), added.end());
        return h->answers_.menuPopulate;
    }
    static bool menuPerform(const clap_host* host, const kit_clap_context_menu_target* target,
                            clap_id action) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.context-menu perform");
        std::lock_guard guard(h->lock_);
        h->calls_.menuPerforms.push_back({targetOf(target), action});
        return h->answers_.menuPerform;
    }
    static bool menuCanPopup(const clap_host* host) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.context-menu can_popup");
        ++h->calls_.menuCanPopup;
        return h->answers_.menuCanPopup;
    }
    static bool menuPopup(const clap_host* host, const kit_clap_context_menu_target* target,
                          int32_t screen, int32_t x, int32_t y) {
        Host* h = get(host);
        if (!h) return false;
        mainThreadOnly(*h, "clap.context-menu popup");
        std::lock_guard guard(h->lock_);
        h->calls_.menuPopups.push_back({targetOf(target), screen, x, y});
        return h->answers_.menuPopup;
    }

    // ---- clap.preset-load/2 ------------------------------------------------
    static void presetLoadError(const clap_host* host, uint32_t kind, const char* location,
                                const char* loadKey, int32_t osError, const char* msg) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.preset-load on_error");
        std::lock_guard guard(h->lock_);
        h->calls_.presetLoads.push_back(
            {kind, textOf(location), textOf(loadKey), std::string(msg ? msg : ""), osError});
    }
    static void presetLoaded(const clap_host* host, uint32_t kind, const char* location,
                             const char* loadKey) {
        Host* h = get(host);
        if (!h) return;
        mainThreadOnly(*h, "clap.preset-load loaded");
        std::lock_guard guard(h->lock_);
        h->calls_.presetLoads.push_back({kind, textOf(location), textOf(loadKey), {}, 0});
    }
};

Host::Host() : mainThread_(std::this_thread::get_id()) {
    host_.clap_version = KIT_CLAP_VERSION;
    host_.host_data = this;
    host_.name = kName;
    host_.vendor = kVendor;
    host_.url = kUrl;
    host_.version = kVersion;
    host_.get_extension = &Callbacks::getExtension;
    host_.request_restart = &Callbacks::requestRestart;
    host_.request_process = &Callbacks::requestProcess;
    host_.request_callback = &Callbacks::requestCallback;
    for (HostExtension e : kHostExtensions) offered_ |= bit(e);
}

Host::~Host() = default;

Host* Host::from(const clap_host* host) {
    return host ? static_cast<Host*>(host->host_data) : nullptr;
}

void Host::enable(HostExtension extension, bool on) {
    if (on) {
        offered_ |= bit(extension);
    } else {
        offered_ &= ~bit(extension);
    }
}

bool Host::offers(HostExtension extension) const {
    return (offered_ & bit(extension)) != 0;
}

void Host::clearCalls() {
    std::lock_guard guard(lock_);
    calls_.reset();
    restartPending_ = false;
    processPending_ = false;
    callbackPending_ = false;
    flushPending_ = false;
}

void Host::setRescanObserver(std::function<void(uint32_t flags)> observer) {
    rescanObserver_ = std::move(observer);
}

std::vector<Timer> Host::activeTimers() const {
    std::lock_guard guard(lock_);
    std::vector<Timer> active;
    for (const auto& [id, period] : timers_) active.push_back({id, period, true});
    return active;
}

bool Host::isMainThread() const {
    const auto self = std::this_thread::get_id();
    return self == mainThread_.load() && self != audioThread_.load();
}

bool Host::isAudioThread() const {
    return std::this_thread::get_id() == audioThread_.load();
}

Host::AudioThreadScope::AudioThreadScope(Host& host)
    : host_(host), previous_(host.audioThread_.exchange(std::this_thread::get_id())) {}

Host::AudioThreadScope::~AudioThreadScope() {
    host_.audioThread_ = previous_;
}

}  // namespace kithost
