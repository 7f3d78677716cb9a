// The objects a VST3 host hands to a plug-in, each recording what the
// plug-in does with it: the host context, the Linux run loop, the component
// handler, a memory stream, parameter changes and the view's frame.
#pragma once

#include "host/host_object.h"
#include "adapters/vst3/tables.h"

#include <travesty/audio_processor.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vst3host {

class RunLoop final : public HostObject {
  public:
    struct Timer {
        v3_timer_handler** handler;
        uint64_t periodMs;
    };
    RunLoop();
    v3_run_loop** asInterface() { return reinterpret_cast<v3_run_loop**>(&face_); }
    const std::vector<Timer>& timers() const { return timers_; }
    int registrations() const { return registrations_; }
    // Calls every registered timer once, as the host's loop would.
    void fire();

  private:
    void* find(const v3_tuid iid) override;
    static v3_result V3_API registerEvent(void*, v3_event_handler**, int);
    static v3_result V3_API unregisterEvent(void*, v3_event_handler**);
    static v3_result V3_API registerTimer(void*, v3_timer_handler**, uint64_t);
    static v3_result V3_API unregisterTimer(void*, v3_timer_handler**);

    static const v3_run_loop_cpp kTable;
    Face<v3_run_loop_cpp> face_;
    std::vector<Timer> timers_;
    int registrations_ = 0;
};

// IHostApplication, optionally also offering a run loop.
class HostContext final : public HostObject {
  public:
    explicit HostContext(RunLoop* loop = nullptr);
    v3_funknown** asInterface() { return reinterpret_cast<v3_funknown**>(&face_); }

  private:
    ~HostContext() override;
    void* find(const v3_tuid iid) override;
    static v3_result V3_API getName(void*, v3_str_128 name);
    static v3_result V3_API createInstance(void*, v3_tuid, v3_tuid, void** obj);

    static const v3_host_application_cpp kTable;
    Face<v3_host_application_cpp> face_;
    RunLoop* loop_;
};

struct HandlerCall {
    enum Kind { Begin, Perform, End, Restart, Dirty } kind;
    uint32_t id = 0;
    double value = 0.0;  // Perform: the normalised value
    int32_t flags = 0;   // Restart: the flags
    std::thread::id thread;
};

class ComponentHandler final : public HostObject {
  public:
    ComponentHandler();
    v3_component_handler** asInterface() {
        return reinterpret_cast<v3_component_handler**>(&face_);
    }
    std::vector<HandlerCall> calls() const;
    void clear();
    // Something to do on every perform_edit, as hosts that echo values do.
    void (*onPerform)(void* ctx, uint32_t id, double value) = nullptr;
    void* onPerformCtx = nullptr;

  private:
    void* find(const v3_tuid iid) override;
    void record(HandlerCall call);
    static v3_result V3_API beginEdit(void*, v3_param_id);
    static v3_result V3_API performEdit(void*, v3_param_id, double);
    static v3_result V3_API endEdit(void*, v3_param_id);
    static v3_result V3_API restartComponent(void*, int32_t);
    static v3_result V3_API setDirty(void*, v3_bool);
    static v3_result V3_API requestOpenEditor(void*, const char*);
    static v3_result V3_API startGroupEdit(void*);
    static v3_result V3_API finishGroupEdit(void*);

    static const kit::vst3::ComponentHandlerTable kTable;
    static const kit::vst3::ComponentHandler2Table kTable2;
    Face<kit::vst3::ComponentHandlerTable> face_;
    Face<kit::vst3::ComponentHandler2Table> face2_;
    mutable std::mutex mutex_;
    std::vector<HandlerCall> calls_;
};

// IBStream over memory; reads and writes move at most `maxChunk` bytes.
class MemoryStream final : public HostObject {
  public:
    explicit MemoryStream(std::vector<uint8_t> bytes = {}, int32_t maxChunk = INT32_MAX);
    v3_bstream** asInterface() { return reinterpret_cast<v3_bstream**>(&face_); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    void rewind() { position_ = 0; }

  private:
    void* find(const v3_tuid iid) override;
    static v3_result V3_API read(void*, void*, int32_t, int32_t*);
    static v3_result V3_API write(void*, void*, int32_t, int32_t*);
    static v3_result V3_API seek(void*, int64_t, int32_t, int64_t*);
    static v3_result V3_API tell(void*, int64_t*);

    static const kit::vst3::BStreamTable kTable;
    Face<kit::vst3::BStreamTable> face_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    int32_t maxChunk_;
};

// IParameterChanges with one queue per parameter, points in the order added.
class ParamChanges final : public HostObject {
  public:
    ParamChanges();
    v3_param_changes** asInterface() { return reinterpret_cast<v3_param_changes**>(&face_); }
    void add(uint32_t id, int32_t offset, double normalised);
    void clear() { queues_.clear(); }

  private:
    struct Queue {
        Face<v3_param_value_queue_cpp> face;
        uint32_t id;
        std::vector<std::pair<int32_t, double>> points;
    };
    void* find(const v3_tuid iid) override;
    static int32_t V3_API count(void*);
    static v3_param_value_queue** V3_API data(void*, int32_t);
    static v3_param_value_queue** V3_API addData(void*, v3_param_id*, int32_t*);
    static v3_param_id V3_API queueId(void*);
    static int32_t V3_API pointCount(void*);
    static v3_result V3_API point(void*, int32_t, int32_t*, double*);
    static v3_result V3_API addPoint(void*, int32_t, double, int32_t*);
    static uint32_t V3_API queueRef(void*) { return 1; }
    static v3_result V3_API queueQuery(void*, const v3_tuid, void** obj);

    static const v3_param_changes_cpp kTable;
    Face<v3_param_changes_cpp> face_;
    std::vector<std::unique_ptr<Queue>> queues_;
};

// IPlugFrame offering its run loop, as Linux hosts do.
class PlugFrame final : public HostObject {
  public:
    explicit PlugFrame(RunLoop* loop);
    v3_plugin_frame** asInterface() { return reinterpret_cast<v3_plugin_frame**>(&face_); }
    struct Resize {
        int32_t width, height;
    };
    const std::vector<Resize>& resizes() const { return resizes_; }
    bool accept = true;
    // When accepting, pass the size on to the view's on_size, as hosts do.
    bool callOnSize = true;

  private:
    ~PlugFrame() override;
    void* find(const v3_tuid iid) override;
    static v3_result V3_API resizeView(void*, v3_plugin_view**, v3_view_rect*);

    static const v3_plugin_frame_cpp kTable;
    Face<v3_plugin_frame_cpp> face_;
    RunLoop* loop_;
    std::vector<Resize> resizes_;
};

}  // namespace vst3host
