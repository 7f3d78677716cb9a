// One plug-in instance as a VST3 host sees it: component, audio processor
// and edit controller in one object, driving one CLAP plug-in made through
// the module's CLAP factory.
//
// Threads: the host calls process on its audio thread and everything else on
// its main thread. The plug-in's own edits (gesture begin, value, gesture
// end) leave the CLAP plug-in through process on the audio thread, or through
// params flush on the main thread while it is inactive; either way they reach
// the host's component handler on the main thread only: the audio thread
// queues them in a lock-free ring, and deliver() hands them on from the
// run-loop timers and from the main-thread calls hosts make often.
#pragma once

#include "adapters/vst3/com.h"
#include "adapters/vst3/controller_values.h"
#include "adapters/vst3/edit.h"
#include "adapters/vst3/factory_programs.h"
#include "adapters/vst3/host_record.h"
#include "adapters/vst3/input_events.h"
#include "adapters/vst3/param_map.h"
#include "adapters/vst3/timers.h"

#include "clap_event_lists.h"
#include "clap_extras.h"
#include "spsc_ring.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/process.h>
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/host.h>
#include <travesty/unit.h>
#include <travesty/view.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kit::vst3 {

class View;

class Component {
  public:
    Component(const clap_plugin_factory* factory, const clap_plugin_descriptor* descriptor);
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // ---- funknown (shared by every face) ------------------------------------
    v3_result queryInterface(const v3_tuid iid, void** obj);
    uint32_t ref() { return refs_.add(); }
    uint32_t unref();

    // ---- IPluginBase --------------------------------------------------------
    v3_result initialize(v3_funknown** context);
    v3_result terminate();

    // ---- IComponent ---------------------------------------------------------
    int32_t busCount(int32_t mediaType, int32_t direction) const;
    v3_result busInfo(int32_t mediaType, int32_t direction, int32_t index, v3_bus_info* info) const;
    v3_result activateBus(int32_t mediaType, int32_t direction, int32_t index, bool state);
    v3_result setActive(bool state);
    v3_result setState(v3_bstream** stream);
    v3_result getState(v3_bstream** stream);

    // ---- IAudioProcessor ----------------------------------------------------
    v3_result setBusArrangements(const v3_speaker_arrangement* inputs, int32_t inputCount,
                                 const v3_speaker_arrangement* outputs, int32_t outputCount);
    v3_result busArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* out) const;
    uint32_t latencySamples() const { return latency_; }
    // 32-bit always; 64-bit when every port of the plug-in takes it.
    bool canProcess(int32_t sampleSize) const;
    v3_result setupProcessing(const v3_process_setup* setup);
    v3_result setProcessing(bool state);
    v3_result process(v3_process_data* data);
    uint32_t tailSamples() const;

    // ---- IEditController ----------------------------------------------------
    int32_t paramCount() const { return int32_t(params_.count()); }
    v3_result paramInfo(int32_t index, v3_param_info* info) const;
    v3_result stringForValue(v3_param_id id, double normalised, int16_t* out) const;
    v3_result valueForString(v3_param_id id, const int16_t* text, double* normalised) const;
    double toPlain(v3_param_id id, double normalised) const;
    double toNormalised(v3_param_id id, double plain) const;
    double normalised(v3_param_id id);
    v3_result setNormalised(v3_param_id id, double normalised);
    v3_result setComponentHandler(v3_component_handler** handler);
    // The values read back are the plug-in's, not the last ones given.
    void readPluginValues() { controllerValues_.forgetGiven(); }
    v3_plugin_view** createView(const char* name);

    // ---- IUnitInfo and the program change parameter (unit_info.cpp) ---------
    static constexpr v3_param_id kProgramParamId = 0x70726F67;  // "prog"
    static constexpr int32_t kProgramListId = 1;
    int32_t programCount() const { return int32_t(programs_.size()); }
    // Null for an index outside the list.
    const FactoryProgram* program(int32_t index) const;
    int32_t programIndex(double normalised) const;
    double programNormalised(int32_t index) const;
    void describeProgramParam(v3_param_info* out) const;
    // Loads the program's preset into the plug-in (main thread).
    bool selectProgram(int32_t index);

    // ---- requests from the plug-in (through the HostRecord) -----------------
    void requestRestart() { restartRequested_.store(true, std::memory_order_release); }
    void requestCallback() { callbackRequested_.store(true, std::memory_order_release); }
    void requestFlush() { flushRequested_.store(true, std::memory_order_release); }
    void rescan(clap_param_rescan_flags flags);
    void markDirty();
    bool requestResize(uint32_t width, uint32_t height);
    Timers& timers() { return timers_; }

    // ---- for the view and the timers ----------------------------------------
    const clap_plugin* plugin() const { return plugin_; }
    const clap_plugin_gui* gui() const { return gui_; }
    // The view was destroyed (or detached from the plug-in).
    void viewGone(View* view);
    // The run loop timers use: the view's frame's, else the host context's.
    void frameChanged(v3_plugin_frame** frame);
    void onTimer(clap_id id);
    // Hands queued edits and requests to the host; does nothing unless
    // called on the main thread (the one that initialised the component).
    void deliver();

  private:
    ~Component();

    // The plug-in's edits from the audio thread's calls or the main thread's.
    class OutputEvents final : public hosting::OutputEvents {
      public:
        OutputEvents(Component& owner, bool audioThread)
            : owner_(owner), audioThread_(audioThread) {}

      private:
        bool push(const clap_event_header* e) override { return owner_.pushEvent(e, audioThread_); }
        Component& owner_;
        bool audioThread_;
    };
    bool pushEvent(const clap_event_header* e, bool audioThread);
    bool queueEdit(const Edit& edit, bool audioThread);
    void sendEdit(const Edit& edit);
    void restart(int32_t flags);
    void readPorts();
    // process once audioSide_ is held.
    v3_result processHeld(v3_process_data* data);
    void readParams();
    // Hands the controller's waiting values to the plug-in through flush: on
    // the main thread's lists while inactive, the audio thread's while active.
    void flushControllerValues(InputEvents& in, const clap_output_events* out);
    // While active: the waiting values reach the plug-in before its state is
    // saved, from the host's next process call, or, when the host does not
    // process, from here in place of the audio thread.
    void settleControllerValues();
    // Takes audioSide_ for the main thread, waiting up to `patience` for a
    // process call to end.
    bool holdAudioSide(std::chrono::milliseconds patience);
    void readPrograms();
    // Loads the program a host chose from another thread (main thread).
    void loadWantedProgram();
    // After a state load the parameter stands at the first program, so that
    // a host that sets it there to sync leaves the restored setting alone.
    // A change still waiting from another thread is dropped with the rest.
    void programRestored() {
        currentProgram_ = programCount() > 0 ? 0 : -1;
        programWanted_.store(-1, std::memory_order_release);
    }
    const clap_param_info* param(v3_param_id id) const { return params_.find(id); }

    RefCount refs_;
    uint32_t inits_ = 0;
    Face<v3_component_cpp> componentFace_;
    Face<v3_audio_processor_cpp> processorFace_;
    Face<v3_edit_controller_cpp> controllerFace_;
    Face<v3_process_context_requirements_cpp> contextFace_;
    Face<v3_unit_information_cpp> unitFace_;

    const clap_plugin_factory* factory_;
    const clap_plugin_descriptor* descriptor_;
    std::unique_ptr<HostRecord> hostRecord_;
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* paramsExt_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    const clap_plugin_audio_ports* ports_ = nullptr;
    const clap_plugin_latency* latencyExt_ = nullptr;
    const kit_clap_plugin_render* render_ = nullptr;
    const kit_clap_plugin_tail* tail_ = nullptr;
    const kit_clap_plugin_param_position* position_ = nullptr;
    const clap_plugin_gui* gui_ = nullptr;
    const clap_plugin_timer_support* timerSupport_ = nullptr;

    Ref<v3_funknown> context_;
    Ref<v3_component_handler> handler_;
    Ref<v3_component_handler2> handler2_;
    Ref<v3_run_loop> contextRunLoop_;
    View* view_ = nullptr;
    Timers timers_;

    ParamMap params_;
    ControllerValues controllerValues_;
    std::vector<clap_audio_port_info> inPorts_, outPorts_;

    // The factory presets as programs.
    std::vector<FactoryProgram> programs_;
    const kit_clap_plugin_preset_load* presetLoad_ = nullptr;
    int32_t currentProgram_ = -1;             // main thread; -1: none chosen yet
    std::atomic<int32_t> programWanted_{-1};  // set from another thread; -1: none

    // Processing set-up and state.
    double sampleRate_ = 44100.0;
    uint32_t maxFrames_ = 4096;
    bool offline_ = false;
    std::atomic<bool> active_{false};
    std::atomic<bool> processingWanted_{false};
    bool started_ = false;  // audio thread (and main thread while inactive)
    // Held by whoever makes the plug-in's audio-thread calls while active:
    // process, or the main thread settling the controller's values or loading
    // a state over them. A process call that finds it held outputs silence
    // rather than wait.
    std::atomic<bool> audioSide_{false};
    int64_t steadyTime_ = 0;
    uint32_t latency_ = 0;
    InputEvents inputEvents_;  // audio thread
    InputEvents mainInput_;    // main-thread flush calls while inactive
    std::vector<clap_audio_buffer> inBuffers_, outBuffers_;
    clap_event_transport transport_{};

    // The plug-in's edits and requests, on their way to the main thread.
    OutputEvents audioOut_;
    OutputEvents mainOut_;
    static constexpr uint32_t kEditSlots = 2048;
    SpscRing<Edit, kEditSlots> edits_;
    std::vector<Edit> mainEdits_;
    std::atomic<bool> restartRequested_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> flushRequested_{false};
    bool delivering_ = false;
    std::thread::id mainThread_;
};

}  // namespace kit::vst3
