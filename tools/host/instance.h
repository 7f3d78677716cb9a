// Instance: one plug-in made from a PluginLibrary, talking to one Host.
//
// The calls follow the CLAP life cycle and the instance refuses any call out
// of order rather than pass it on: init, activate, start_processing, process,
// stop_processing, deactivate. The destructor winds down from wherever the
// instance is (gui destroy, stop processing, deactivate) and destroys it.
// Audio-thread calls (start/stop processing, reset, process, and flush while
// active) run inside a Host::AudioThreadScope on the calling thread.
//
// A test that wants to break the rules calls the clap_plugin from plugin()
// directly.
#pragma once

#include "host/event_list.h"
#include "host/host.h"
#include "host/library.h"
#include "host/memory_stream.h"
#include "host/menu_item.h"
#include "host/plugin_context_menu.h"

#include "clap_extras.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kithost {

enum class InstanceState { Created, Initialised, Active, Processing };

// The channels of one audio port for one process call, 32-bit or 64-bit
// (CLAP lets each port have either). The pointers are the caller's; an input
// and an output may share them for in-place processing.
struct AudioBus {
    std::span<float* const> channels{};
    std::span<double* const> channels64{};
    uint64_t constantMask = 0;
    uint32_t latency = 0;
};

struct ProcessCall {
    uint32_t frames = 0;
    std::span<const AudioBus> inputs;
    std::span<const AudioBus> outputs;
    const InputEventList* inEvents = nullptr;         // null: an empty list
    OutputEventList* outEvents = nullptr;             // null: pushes accepted and dropped
    const clap_event_transport* transport = nullptr;  // null: free-running
    // Null: frames processed since activate.
    std::optional<int64_t> steadyTime;
};

class Instance {
  public:
    // Creates plug-in `pluginId` with `host`. Null, with one line in *error,
    // when the id is unknown, the host serves another instance, or the factory
    // fails. `library` and `host` must outlive the instance.
    static std::unique_ptr<Instance> create(const PluginLibrary& library, Host& host,
                                            std::string_view pluginId, std::string* error);
    // create() then init().
    static std::unique_ptr<Instance> open(const PluginLibrary& library, Host& host,
                                          std::string_view pluginId, std::string* error);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // ---- life cycle ---------------------------------------------------------
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    // CLAP_PROCESS_ERROR without calling the plug-in unless processing and
    // frames <= the activated maximum.
    clap_process_status process(const ProcessCall& call);
    // One main port each way; an empty span means no port that way.
    clap_process_status process(std::span<float* const> inputs, std::span<float* const> outputs,
                                uint32_t frames, const InputEventList* inEvents = nullptr,
                                OutputEventList* outEvents = nullptr,
                                const clap_event_transport* transport = nullptr);
    // The constant mask the plug-in left on output port `port` in the last
    // process call (0 for a port it did not have).
    uint64_t outputConstantMask(size_t port) const {
        return port < outBuffers_.size() ? outBuffers_[port].constant_mask : 0;
    }
    // The same with 64-bit buffers.
    clap_process_status process(std::span<double* const> inputs, std::span<double* const> outputs,
                                uint32_t frames, const InputEventList* inEvents = nullptr,
                                OutputEventList* outEvents = nullptr,
                                const clap_event_transport* transport = nullptr);
    // What a host's main loop does between blocks, for requests taken from the
    // Host: on_main_thread for request_callback; deactivate and reactivate
    // (processing again if it was) for request_restart; start processing for
    // request_process when active; params flush for request_flush when not
    // processing (while processing, process() serves it), its output going to
    // `flushOut` if given.
    void idle(OutputEventList* flushOut = nullptr);
    void onMainThread();

    InstanceState state() const { return state_; }
    bool isActive() const { return state_ >= InstanceState::Active; }
    bool isProcessing() const { return state_ == InstanceState::Processing; }
    double sampleRate() const { return sampleRate_; }
    uint32_t maxFrames() const { return maxFrames_; }

    const clap_plugin* plugin() const { return plugin_; }
    const clap_plugin_descriptor* descriptor() const { return plugin_->desc; }
    Host& host() const { return host_; }
    const PluginLibrary& library() const { return library_; }

    // ---- extensions (null when the plug-in has none; known after init) -----
    template <class T>
    const T* extension(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params* paramsExt() const { return paramsExt_; }
    const clap_plugin_state* stateExt() const { return stateExt_; }
    const clap_plugin_audio_ports* audioPortsExt() const { return audioPortsExt_; }
    const clap_plugin_note_ports* notePortsExt() const { return notePortsExt_; }
    const clap_plugin_latency* latencyExt() const { return latencyExt_; }
    const kit_clap_plugin_render* renderExt() const { return renderExt_; }
    const clap_plugin_gui* guiExt() const { return guiExt_; }
    const clap_plugin_timer_support* timerSupportExt() const { return timerSupportExt_; }
    const PluginContextMenuExt* contextMenuExt() const { return contextMenuExt_; }

    // ---- params -------------------------------------------------------------
    uint32_t paramCount() const;
    std::optional<clap_param_info> paramInfo(uint32_t index) const;
    std::optional<clap_param_info> paramInfoById(clap_id id) const;
    std::optional<double> paramValue(clap_id id) const;
    // The text is cut to `capacity` - 1 characters by the plug-in.
    std::optional<std::string> valueToText(clap_id id, double value,
                                           uint32_t capacity = CLAP_NAME_SIZE) const;
    std::optional<double> textToValue(clap_id id, const std::string& text) const;
    // False when the plug-in has no params or is processing.
    bool flush(const InputEventList& in, OutputEventList& out);

    // ---- state --------------------------------------------------------------
    bool saveState(MemoryOutStream& stream) const;
    bool loadState(MemoryInStream& stream);
    std::optional<std::vector<uint8_t>> saveState() const;
    bool loadState(std::span<const uint8_t> bytes);

    // ---- ports, latency, render ---------------------------------------------
    uint32_t audioPortCount(bool isInput) const;
    std::optional<clap_audio_port_info> audioPortInfo(uint32_t index, bool isInput) const;
    uint32_t notePortCount(bool isInput) const;
    std::optional<clap_note_port_info> notePortInfo(uint32_t index, bool isInput) const;
    std::optional<uint32_t> latency() const;
    std::optional<bool> hasHardRealtimeRequirement() const;
    // False when the plug-in has no render extension or refuses the mode.
    bool setRenderMode(kit_clap_plugin_render_mode mode);

    // ---- gui ----------------------------------------------------------------
    // The instance destroys a gui made here before it deactivates.
    bool guiCreate(const char* api, bool isFloating);
    void guiDestroy();
    bool hasGui() const { return guiCreated_; }

    // ---- timers -------------------------------------------------------------
    // False when the plug-in has no timer support.
    bool onTimer(clap_id timerId);
    // Calls on_timer once for every timer the Host holds active.
    void fireTimers();

    // ---- context menu -------------------------------------------------------
    // The items the plug-in adds for `target` (none: the global target), or
    // empty when it has no context menu or populate fails.
    std::optional<std::vector<MenuItem>> contextMenu(std::optional<MenuTarget> target = {}) const;
    bool performMenuAction(std::optional<MenuTarget> target, clap_id action);

  private:
    Instance(const PluginLibrary& library, Host& host, const clap_plugin* plugin);
    void findExtensions();
    clap_process_status processMain(const AudioBus& in, const AudioBus& out, uint32_t frames,
                                    const InputEventList* inEvents, OutputEventList* outEvents,
                                    const clap_event_transport* transport);

    const PluginLibrary& library_;
    Host& host_;
    const clap_plugin* plugin_;
    InstanceState state_ = InstanceState::Created;
    double sampleRate_ = 0.0;
    uint32_t minFrames_ = 0;
    uint32_t maxFrames_ = 0;
    int64_t framesProcessed_ = 0;
    bool initTried_ = false;
    bool guiCreated_ = false;

    const clap_plugin_params* paramsExt_ = nullptr;
    const clap_plugin_state* stateExt_ = nullptr;
    const clap_plugin_audio_ports* audioPortsExt_ = nullptr;
    const clap_plugin_note_ports* notePortsExt_ = nullptr;
    const clap_plugin_latency* latencyExt_ = nullptr;
    const kit_clap_plugin_render* renderExt_ = nullptr;
    const clap_plugin_gui* guiExt_ = nullptr;
    const clap_plugin_timer_support* timerSupportExt_ = nullptr;
    const PluginContextMenuExt* contextMenuExt_ = nullptr;

    // Reused by process() so a steady stream of calls does not allocate.
    std::vector<clap_audio_buffer> inBuffers_;
    std::vector<clap_audio_buffer> outBuffers_;
    std::vector<float*> channelPointers_;
    std::vector<double*> channelPointers64_;
    InputEventList noEvents_;
    OutputEventList dropEvents_;
};

}  // namespace kithost
