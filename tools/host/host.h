// Host: the clap_host a plug-in instance talks to. It offers params, latency,
// gui, timer-support, state, log, thread-check, context-menu, preset-load and
// tail, each of which can be withdrawn to act as a host without it, and it
// records every call the plug-in makes (see HostCalls). Requests that need action (restart,
// process, callback, flush) are also kept as pending flags that a host loop takes; see
// Instance::idle().
//
// The thread that creates a Host is its main thread. A thread becomes the
// audio thread while it holds an AudioThreadScope (Instance does this around
// every audio-thread call); while it does, it is not the main thread, even if
// it is the main thread, so single-threaded tests see what a real host shows.
//
// A Host serves one Instance at a time and must outlive it.
#pragma once

#include "host/host_calls.h"
#include "host/menu_item.h"

#include "clap_host_record.h"

#include <clap/host.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kithost {

enum class HostExtension : uint8_t {
    Params,
    Latency,
    Gui,
    TimerSupport,
    State,
    Log,
    ThreadCheck,
    ContextMenu,
    PresetLoad,
    Tail,
};
inline constexpr HostExtension kHostExtensions[] = {
    HostExtension::Params,       HostExtension::Latency,     HostExtension::Gui,
    HostExtension::TimerSupport, HostExtension::State,       HostExtension::Log,
    HostExtension::ThreadCheck,  HostExtension::ContextMenu, HostExtension::PresetLoad,
    HostExtension::Tail,
};
const char* extensionId(HostExtension extension);

// What the host answers where an answer is asked for. Set these before the
// plug-in may call; they are read from whichever thread it calls on.
struct HostAnswers {
    bool requestResize = true;
    bool requestShow = true;
    bool requestHide = true;
    bool registerTimer = true;
    bool menuCanPopup = true;
    bool menuPopup = true;
    bool menuPerform = true;
    // populate adds these items to the plug-in's builder, then answers menuPopulate.
    std::vector<MenuItem> menuItems;
    bool menuPopulate = true;
    // Also print each log message to stderr.
    bool echoLog = false;
    // Called from clap.latency changed, after it is recorded: a host that
    // restarts the plug-in there and then sets it.
    std::function<void()> onLatencyChanged;
};

class Host final : public kit::hosting::HostRecord {
  public:
    Host();
    ~Host();
    // The Host behind a clap_host made by this class.
    static Host* from(const clap_host* host);

    void enable(HostExtension extension, bool on = true);
    void disable(HostExtension extension) { enable(extension, false); }
    bool offers(HostExtension extension) const;

    HostAnswers& answers() { return answers_; }
    const HostCalls& calls() const { return calls_; }
    void clearCalls();

    // Called on the plug-in's thread after each clap.params rescan is recorded,
    // for checks that need the plug-in's state at that moment. Set it while the
    // plug-in cannot call (an empty function removes it).
    void setRescanObserver(std::function<void(uint32_t flags)> observer);

    // Timers registered and not yet unregistered, in id order.
    std::vector<Timer> activeTimers() const;

    // Each returns whether the plug-in asked since the last take, and clears it.
    bool takeRestartRequest() { return restartPending_.exchange(false); }
    bool takeProcessRequest() { return processPending_.exchange(false); }
    bool takeCallbackRequest() { return callbackPending_.exchange(false); }
    bool takeFlushRequest() { return flushPending_.exchange(false); }

    bool isMainThread() const override;
    bool isAudioThread() const override;
    // Makes the calling thread the main thread.
    void adoptMainThread() { mainThread_ = std::this_thread::get_id(); }

    class AudioThreadScope {
      public:
        explicit AudioThreadScope(Host& host);
        ~AudioThreadScope();
        AudioThreadScope(const AudioThreadScope&) = delete;
        AudioThreadScope& operator=(const AudioThreadScope&) = delete;

      private:
        Host& host_;
        std::thread::id previous_;
    };

  private:
    friend class Instance;

    const void* extension(const char* id) override;
    bool offersExtension(const char* id) const override;
    void requestRestart() override;
    void requestProcess() override;
    void requestCallback() override;
    void log(kit_clap_log_severity severity, const char* msg) override;
    void paramsRescan(clap_param_rescan_flags flags) override;
    void paramsClear(clap_id paramId, clap_param_clear_flags flags) override;
    void paramsRequestFlush() override;
    void tailChanged() override;
    void latencyChanged() override;
    void guiResizeHintsChanged() override;
    bool guiRequestResize(uint32_t width, uint32_t height) override;
    bool guiRequestShow() override;
    bool guiRequestHide() override;
    void guiClosed(bool wasDestroyed) override;
    bool timerRegister(uint32_t periodMs, clap_id* timerId) override;
    bool timerUnregister(clap_id timerId) override;
    void stateMarkDirty() override;
    bool menuPopulate(const kit_clap_context_menu_target* target,
                      const kit_clap_context_menu_builder* builder) override;
    bool menuPerform(const kit_clap_context_menu_target* target, clap_id action) override;
    bool menuCanPopup() override;
    bool menuPopup(const kit_clap_context_menu_target* target, int32_t screen, int32_t x,
                   int32_t y) override;
    void presetLoadError(uint32_t kind, const char* location, const char* loadKey, int32_t osError,
                         const char* msg) override;
    void presetLoaded(uint32_t kind, const char* location, const char* loadKey) override;
    // Records a violation unless on the main thread.
    void mainThreadOnly(const char* what);

    // An Instance claims its Host for its lifetime; false if already claimed.
    bool claim() { return !claimed_.exchange(true); }
    void release() { claimed_ = false; }

    std::atomic<uint32_t> offered_{0};  // bit per HostExtension
    HostAnswers answers_;
    HostCalls calls_;
    std::function<void(uint32_t)> rescanObserver_;
    mutable std::mutex lock_;             // guards the lists in calls_ and timers_
    std::map<clap_id, uint32_t> timers_;  // active timer id -> period
    clap_id nextTimerId_ = 1;
    std::atomic<bool> restartPending_{false};
    std::atomic<bool> processPending_{false};
    std::atomic<bool> callbackPending_{false};
    std::atomic<bool> flushPending_{false};
    std::atomic<std::thread::id> mainThread_;
    std::atomic<std::thread::id> audioThread_;
    std::atomic<bool> claimed_{false};
};

}  // namespace kithost
