/*
 * Answers a plug-in's host callbacks by recording them in `calls_` and returning the scripted
 * values in `answers_`, without carrying out the requests itself. Restart, process, callback and
 * flush requests also set a flag that stays up until it is taken or `clearCalls()` drops it. A
 * call on the wrong thread is noted as a violation but still goes through. Lists and `timers_`
 * change under `lock_`, which is not recursive, so code that may call back into the Host, such as
 * observers and the menu builder, runs with the lock released.
 */
#include "host/host.h"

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

// The enumerator's position is its bit number: Params is 1 << 0 = 1, Gui is 1 << 2 = 4, Tail is 1
// << 9 = 512. A 32-bit mask therefore has room for 32 extensions.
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
        // The severity is a plain integer supplied by the plug-in, so it can hold a value with no
        // name here.
        default:
            return "unknown severity";
    }
}

// Keeps null apart from an empty string, and avoids building a std::string from null, which is
// undefined behaviour.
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
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

// Takes `lock_` itself when it has a violation to record, so callers must run it before taking
// their own guard; the other way round would deadlock. It only records, and the caller carries on.
void Host::mainThreadOnly(const char* what) {
    if (isMainThread()) return;
    std::lock_guard guard(lock_);
    calls_.threadViolations.push_back(std::string(what) + " called off the main thread");
}

const void* Host::extension(const char* id) {
    {
        std::lock_guard guard(lock_);
        // A null id is logged as an empty string, while the base class still receives the original
        // pointer.
        calls_.extensionQueries.push_back(id ? id : "");
    }
    return HostRecord::extension(id);
}

bool Host::offersExtension(const char* id) const {
    for (HostExtension e : kHostExtensions)
        if (std::strcmp(id, extensionId(e)) == 0) return offers(e);
    // The compat ids share the bit of the current id, so disabling ContextMenu or PresetLoad
    // withdraws both spellings at once.
    if (std::strcmp(id, KIT_CLAP_EXT_CONTEXT_MENU_COMPAT) == 0)
        return offers(HostExtension::ContextMenu);
    if (std::strcmp(id, KIT_CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
        return offers(HostExtension::PresetLoad);
    return false;
}

// ---- clap_host ---------------------------------------------------------
void Host::requestRestart() {
    ++calls_.requestRestart;
    restartPending_ = true;
}
void Host::requestProcess() {
    ++calls_.requestProcess;
    processPending_ = true;
}
void Host::requestCallback() {
    ++calls_.requestCallback;
    callbackPending_ = true;
}

// ---- clap.params -------------------------------------------------------
void Host::paramsRescan(clap_param_rescan_flags flags) {
    mainThreadOnly("clap.params rescan");
    {
        std::lock_guard guard(lock_);
        calls_.rescanFlags.push_back(flags);
    }
    // Called after the guard's scope ends, so the observer can use `activeTimers()` or make the
    // plug-in call the host again without deadlocking.
    if (rescanObserver_) rescanObserver_(flags);
}
void Host::paramsClear(clap_id paramId, clap_param_clear_flags flags) {
    mainThreadOnly("clap.params clear");
    std::lock_guard guard(lock_);
    calls_.clears.push_back({paramId, flags});
}
void Host::paramsRequestFlush() {
    ++calls_.requestFlush;
    flushPending_ = true;
    // The reverse of most checks here: any thread may ask for a flush except the audio thread. The
    // request is counted and left pending even when it is a violation.
    if (isAudioThread()) {
        std::lock_guard guard(lock_);
        calls_.threadViolations.push_back("clap.params request_flush called from the audio thread");
    }
}

// ---- clap.tail ---------------------------------------------------------
void Host::tailChanged() {
    ++calls_.tailChanged;
    // Only a thread currently holding an AudioThreadScope passes; the main thread outside such a
    // scope is recorded as a violation.
    if (!isAudioThread()) {
        std::lock_guard guard(lock_);
        calls_.threadViolations.push_back("clap.tail changed called off the audio thread");
    }
}

// ---- clap.latency ------------------------------------------------------
void Host::latencyChanged() {
    mainThreadOnly("clap.latency changed");
    ++calls_.latencyChanged;
    // No lock is held here, because the handler may restart the plug-in, which can call back into
    // the Host.
    if (answers_.onLatencyChanged) answers_.onLatencyChanged();
}

// ---- clap.gui ----------------------------------------------------------
void Host::guiResizeHintsChanged() {
    ++calls_.resizeHintsChanged;
}
bool Host::guiRequestResize(uint32_t width, uint32_t height) {
    std::lock_guard guard(lock_);
    // Recorded whether or not the answer grants it; no window is resized here.
    calls_.resizeRequests.push_back({width, height});
    return answers_.requestResize;
}
bool Host::guiRequestShow() {
    ++calls_.requestShow;
    return answers_.requestShow;
}
bool Host::guiRequestHide() {
    ++calls_.requestHide;
    return answers_.requestHide;
}
void Host::guiClosed(bool wasDestroyed) {
    std::lock_guard guard(lock_);
    calls_.closed.push_back(wasDestroyed);
}

// ---- clap.timer-support ------------------------------------------------
bool Host::timerRegister(uint32_t periodMs, clap_id* timerId) {
    mainThreadOnly("clap.timer-support register_timer");
    // A refused registration uses up no id, adds no timer and leaves `*timerId` untouched.
    if (!timerId || !answers_.registerTimer) return false;
    std::lock_guard guard(lock_);
    // Ids count up from 1 and are not handed back on unregister: after registering 1 and 2 and
    // removing 1, the next timer is 3. An old id thus can't match a newer timer.
    const clap_id id = nextTimerId_++;
    timers_[id] = periodMs;
    calls_.timers.push_back({id, periodMs, true});
    *timerId = id;
    return true;
}
bool Host::timerUnregister(clap_id timerId) {
    mainThreadOnly("clap.timer-support unregister_timer");
    std::lock_guard guard(lock_);
    calls_.unregisteredTimers.push_back(timerId);
    if (timers_.erase(timerId) == 0) return false;
    // The history entry is kept and only marked inactive, whereas `timers_` loses the timer
    // altogether.
    for (Timer& t : calls_.timers) {
        if (t.id == timerId) t.active = false;
    }
    return true;
}

// ---- clap.state --------------------------------------------------------
void Host::stateMarkDirty() {
    mainThreadOnly("clap.state mark_dirty");
    ++calls_.markDirty;
}

// ---- clap.log ----------------------------------------------------------
void Host::log(kit_clap_log_severity severity, const char* msg) {
    const char* text = msg ? msg : "";
    if (answers_.echoLog) std::fprintf(stderr, "[%s] %s\n", severityName(severity), text);
    std::lock_guard guard(lock_);
    calls_.logs.push_back({severity, text});
}

// ---- clap.context-menu/1 -----------------------------------------------
bool Host::menuPopulate(const kit_clap_context_menu_target* target,
                        const kit_clap_context_menu_builder* builder) {
    mainThreadOnly("clap.context-menu populate");
    // The builder belongs to the plug-in, so its answers are gathered locally first and stored
    // under the lock once it has finished.
    std::vector<bool> added;
    for (const MenuItem& item : answers_.menuItems) {
        added.push_back(addToBuilder(builder, item));
    }
    std::lock_guard guard(lock_);
    calls_.menuPopulates.push_back(targetOf(target));
    calls_.menuItemsAdded.insert(calls_.menuItemsAdded.end(), added.begin(), added.end());
    return answers_.menuPopulate;
}
bool Host::menuPerform(const kit_clap_context_menu_target* target, clap_id action) {
    mainThreadOnly("clap.context-menu perform");
    std::lock_guard guard(lock_);
    calls_.menuPerforms.push_back({targetOf(target), action});
    return answers_.menuPerform;
}
bool Host::menuCanPopup() {
    mainThreadOnly("clap.context-menu can_popup");
    ++calls_.menuCanPopup;
    return answers_.menuCanPopup;
}
bool Host::menuPopup(const kit_clap_context_menu_target* target, int32_t screen, int32_t x,
                     int32_t y) {
    mainThreadOnly("clap.context-menu popup");
    std::lock_guard guard(lock_);
    calls_.menuPopups.push_back({targetOf(target), screen, x, y});
    return answers_.menuPopup;
}

// ---- clap.preset-load/2 ------------------------------------------------
void Host::presetLoadError(uint32_t kind, const char* location, const char* loadKey,
                           int32_t osError, const char* msg) {
    mainThreadOnly("clap.preset-load on_error");
    std::lock_guard guard(lock_);
    // The message is always wrapped in a string, even when null, because an empty optional in that
    // field means the preset loaded. The `{}` in `presetLoaded` produces exactly that empty
    // optional.
    calls_.presetLoads.push_back(
        {kind, textOf(location), textOf(loadKey), std::string(msg ? msg : ""), osError});
}
void Host::presetLoaded(uint32_t kind, const char* location, const char* loadKey) {
    mainThreadOnly("clap.preset-load loaded");
    std::lock_guard guard(lock_);
    calls_.presetLoads.push_back({kind, textOf(location), textOf(loadKey), {}, 0});
}

Host::Host()
    : HostRecord({kName, kVendor, kUrl, kVersion}), mainThread_(std::this_thread::get_id()) {
    // Everything is offered at first: ten extensions set bits 0 to 9, giving 1023. Disabling Gui
    // then clears bit 2 and leaves 1019.
    for (HostExtension e : kHostExtensions) offered_ |= bit(e);
}

Host::~Host() = default;

// The cast is unchecked, so the record behind `host` must really be a Host and not another class
// derived from HostRecord.
Host* Host::from(const clap_host* host) {
    return static_cast<Host*>(HostRecord::from(host));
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

// Pending flags go too, so a later take does not report a request made before the clear. Timers in
// `timers_`, the next id, the answers and the offered extensions are left alone, so a plug-in's
// running timers survive.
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

// Returns a copy built under the lock, so a caller can walk it while the plug-in registers or
// unregisters timers. The map's key order gives the id order.
std::vector<Timer> Host::activeTimers() const {
    std::lock_guard guard(lock_);
    std::vector<Timer> active;
    for (const auto& [id, period] : timers_) active.push_back({id, period, true});
    return active;
}

bool Host::isMainThread() const {
    const auto self = std::this_thread::get_id();
    // Both tests are needed: inside an AudioThreadScope the creating thread matches both ids and
    // must count as audio only.
    return self == mainThread_.load() && self != audioThread_.load();
}

bool Host::isAudioThread() const {
    return std::this_thread::get_id() == audioThread_.load();
}

// Saves the id it replaces so that scopes can nest. With thread A, the outer scope saves the empty
// id and the inner one saves A; leaving the inner restores A, still audio, and leaving the outer
// restores the empty id, which matches no running thread. Scopes must therefore end in reverse
// order of creation.
Host::AudioThreadScope::AudioThreadScope(Host& host)
    : host_(host), previous_(host.audioThread_.exchange(std::this_thread::get_id())) {}

Host::AudioThreadScope::~AudioThreadScope() {
    host_.audioThread_ = previous_;
}

}  // namespace kithost
