// One LV2 plug-in instance: drives one CLAP plug-in made through the module's
// CLAP factory.
//
// Threads, in LV2's classes: instantiate, activate, deactivate, restore and
// the destructor are the host's instantiation calls; run is its audio call;
// save may come alongside run. The editor (Ui) runs on the host's UI thread,
// which is the CLAP plug-in's main thread. The plug-in's own edits leave it
// through process on the audio thread (or flush on the UI thread while it is
// inactive) and wait in one lock-free slot per parameter until the UI takes
// them to the host.
#pragma once

#include "adapters/lv2/edit_slots.h"
#include "adapters/lv2/host_record.h"

#include "clap_event_lists.h"
#include "lv2_port_layout.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kit::lv2 {

class Ui;

class Instance {
  public:
    // Null when the plug-in cannot be made. Without the host's URID map
    // (which the bundle asks for, but simple hosts may not give) it runs
    // without state.
    static Instance* create(const clap_plugin_factory* factory,
                            const clap_plugin_descriptor* descriptor, double sampleRate,
                            const LV2_Feature* const* features);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // ---- LV2 plug-in calls --------------------------------------------------
    void connect(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // ---- for the UI (its thread is the plug-in's main thread) -----------------
    const clap_plugin* plugin() const { return plugin_; }
    const clap_plugin_gui* gui() const { return gui_; }
    const PortLayout& layout() const { return layout_; }
    float pluginValue(uint32_t param) const {
        return float(pluginValues_[param].load(std::memory_order_relaxed));
    }
    void attachUi(Ui* ui) { ui_ = ui; }
    void detachUi(Ui* ui);
    // A control port's value from the host: reaches the plug-in at once while
    // it is inactive (run passes it on otherwise).
    void hostValue(uint32_t port, float value);
    // Hands the plug-in's waiting edits to `send` as (port, value, gesture);
    // while inactive, first flushes the plug-in when it asked for it. After
    // the plug-in asked for a value rescan (it changed values without
    // events: undo, a preset), every value goes to `send`.
    template <class Send>
    void deliverEdits(Send&& send);
    void fireTimers();

    // ---- requests from the plug-in (through the HostRecord) -------------------
    void requestFlush() { flushRequested_.store(true, std::memory_order_release); }
    void requestCallback() { callbackRequested_.store(true, std::memory_order_release); }
    void requestValueRescan() { rescanRequested_.store(true, std::memory_order_release); }
    bool requestResize(uint32_t width, uint32_t height);
    bool addTimer(clap_id* id);
    bool removeTimer(clap_id id);

  private:
    Instance(const clap_plugin_factory* factory, const clap_plugin_descriptor* descriptor,
             double sampleRate, const LV2_URID_Map* map, uint32_t maxFrames);
    bool init();
    // Main thread.
    double readPluginValue(uint32_t param);
    void readPluginValues();
    void collectControls();
    bool clampedValue(uint32_t param, float port, double* value) const;
    void flushOnMainThread(const clap_input_events* in);
    void process(uint32_t offset, uint32_t frames, const clap_input_events* in);
    bool pushEvent(const clap_event_header* e);

    // The host's control changes of one run, then none for its later pieces.
    class HostEvents final : public hosting::InputEvents {
      public:
        explicit HostEvents(const Instance& owner) : owner_(owner) {}
        uint32_t size() const override { return owner_.eventCount_; }
        const clap_event_header* get(uint32_t index) const override {
            return index < owner_.eventCount_ ? &owner_.events_[index].header : nullptr;
        }

      private:
        const Instance& owner_;
    };
    // The plug-in's edits, on to the UI.
    class PluginEdits final : public hosting::OutputEvents {
      public:
        explicit PluginEdits(Instance& owner) : owner_(owner) {}

      private:
        bool push(const clap_event_header* e) override { return owner_.pushEvent(e); }
        Instance& owner_;
    };

    const clap_plugin_factory* factory_;
    const clap_plugin_descriptor* descriptor_;
    double sampleRate_;
    uint32_t maxFrames_;
    HostRecord hostRecord_;
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* params_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    const clap_plugin_latency* latency_ = nullptr;
    const clap_plugin_gui* gui_ = nullptr;
    const clap_plugin_timer_support* timerSupport_ = nullptr;
    LV2_URID stateKey_ = 0;
    LV2_URID atomString_ = 0;

    PortLayout layout_;
    std::vector<clap_param_info> infos_;
    std::vector<float*> ports_;
    std::vector<float> lastPortValues_;  // the controls as activate or run last read them
    // The plug-in's values as the adapter last knew them: read on the main
    // thread, followed through the events going in and out on either.
    std::unique_ptr<std::atomic<double>[]> pluginValues_;
    std::vector<clap_event_param_value> events_;
    uint32_t eventCount_ = 0;
    HostEvents inEvents_{*this};
    hosting::OneEvent noEvents_;
    PluginEdits outEvents_{*this};
    std::vector<clap_audio_buffer> buffers_;  // [0] input, [1] output
    std::vector<float*> channels_;            // input channels, then output channels

    std::atomic<bool> active_{false};
    float latencyFrames_ = 0.0f;
    bool started_ = false;
    int64_t steadyTime_ = 0;
    EditSlots edits_;
    std::atomic<bool> flushRequested_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> rescanRequested_{false};
    std::vector<clap_id> timers_;
    clap_id nextTimer_ = 0;
    Ui* ui_ = nullptr;
};

template <class Send>
void Instance::deliverEdits(Send&& send) {
    if (!plugin_) return;
    if (callbackRequested_.exchange(false, std::memory_order_acq_rel))
        plugin_->on_main_thread(plugin_);
    if (!active_.load(std::memory_order_acquire) &&
        flushRequested_.exchange(false, std::memory_order_acq_rel))
        flushOnMainThread(noEvents_.clap());
    edits_.drain([&](uint32_t param, double value, Gesture gesture) {
        send(layout_.firstControl() + param, float(value), gesture);
    });
    if (rescanRequested_.exchange(false, std::memory_order_acq_rel))
        for (uint32_t p = 0; p < layout_.params; ++p)
            send(layout_.firstControl() + p, float(readPluginValue(p)), Gesture::None);
}

}  // namespace kit::lv2
