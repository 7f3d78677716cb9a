// The component's life cycle, its interfaces, buses, activation and state.
#include "adapters/vst3/component.h"

#include "guarded.h"
#include "adapters/vst3/component_faces.h"
#include "adapters/vst3/streams.h"
#include "adapters/vst3/tables.h"
#include "adapters/vst3/transport.h"
#include "adapters/vst3/utf16.h"
#include "adapters/vst3/view.h"

#include <clap/events.h>

#include <chrono>
#include <cstring>
#include <new>

namespace kit::vst3 {
namespace {

using faces::initialize;
using faces::queryInterface;
using faces::ref;
using faces::self;
using faces::terminate;
using faces::unref;

// ---- IComponent -----------------------------------------------------------------
// The component is its own controller: hosts find it by asking the component
// for IEditController.
v3_result V3_API getControllerClassId(void*, v3_tuid classId) {
    // Zeroed so that a host which ignores the result does not read a stray id.
    std::memset(classId, 0, sizeof(v3_tuid));
    return V3_NOT_IMPLEMENTED;
}
v3_result V3_API setIoMode(void*, int32_t) {
    return V3_NOT_IMPLEMENTED;
}
int32_t V3_API getBusCount(void* s, int32_t type, int32_t direction) {
    return self(s)->busCount(type, direction);
}
v3_result V3_API getBusInfo(void* s, int32_t type, int32_t direction, int32_t index,
                            v3_bus_info* info) {
    return self(s)->busInfo(type, direction, index, info);
}
v3_result V3_API getRoutingInfo(void*, v3_routing_info*, v3_routing_info*) {
    return V3_NOT_IMPLEMENTED;
}
v3_result V3_API activateBus(void* s, int32_t type, int32_t direction, int32_t index,
                             v3_bool state) {
    return self(s)->activateBus(type, direction, index, state != 0);
}
v3_result V3_API setActive(void* s, v3_bool state) {
    return self(s)->setActive(state != 0);
}
v3_result V3_API setState(void* s, v3_bstream** stream) {
    return self(s)->setState(stream);
}
v3_result V3_API getState(void* s, v3_bstream** stream) {
    return self(s)->getState(stream);
}

// Hosts call by position, so the groups must keep this order: the reference functions, initialize
// and terminate, then IComponent's own.
const v3_component_cpp kComponentTable = {
    {kit::guarded<faces::queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<initialize, V3_INTERNAL_ERR>, kit::guarded<terminate, V3_INTERNAL_ERR>},
    {kit::guarded<getControllerClassId, V3_INTERNAL_ERR>, kit::guarded<setIoMode, V3_INTERNAL_ERR>,
     kit::guarded<getBusCount>, kit::guarded<getBusInfo, V3_INTERNAL_ERR>,
     kit::guarded<getRoutingInfo, V3_INTERNAL_ERR>, kit::guarded<activateBus, V3_INTERNAL_ERR>,
     kit::guarded<setActive, V3_INTERNAL_ERR>, kit::guarded<setState, V3_INTERNAL_ERR>,
     kit::guarded<getState, V3_INTERNAL_ERR>},
};

uint32_t V3_API contextRequirements(void*) {
    return transportNeeds();
}

const v3_process_context_requirements_cpp kContextTable = {
    {kit::guarded<faces::queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<contextRequirements>},
};

// The host application's name, for the plug-in's host record.
std::string hostName(v3_funknown** context) {
    // queryInterface already returns a counted reference, so it is adopted, not shared; it is
    // released on each return below. A null context gives a null Ref and the fallback name.
    auto app = Ref<v3_host_application>::adopt(
        vst3::queryInterface<v3_host_application>(context, v3_host_application_iid));
    if (!app) return "VST3 host";
    v3_str_128 name{};
    if (tableOf<v3_host_application_cpp>(app.get())->app.get_name(app.get(), name) != V3_OK ||
        name[0] == 0)
        return "VST3 host";
    return toUtf8(name, std::size(name));
}

}  // namespace

extern const v3_audio_processor_cpp kProcessorTable;   // processor.cpp
extern const v3_edit_controller_cpp kControllerTable;  // controller.cpp
extern const v3_unit_information_cpp kUnitInfoTable;   // unit_info.cpp

// Each face stores this object's address as its owner, which is how a host's call finds its way
// back, so a Component must stay where it was built.
Component::Component(const clap_plugin_factory* factory, const clap_plugin_descriptor* descriptor)
    : componentFace_{&kComponentTable, this},
      processorFace_{&kProcessorTable, this},
      controllerFace_{&kControllerTable, this},
      contextFace_{&kContextTable, this},
      unitFace_{&kUnitInfoTable, this},
      factory_(factory),
      descriptor_(descriptor),
      timers_(*this),
      audioOut_(*this, true),
      mainOut_(*this, false) {}

// Setting the count to 1 makes terminate tear down whatever the host left, even if it called
// initialize twice and terminate never.
Component::~Component() {
    inits_ = 1;
    terminate();
}

// Picks the face whose table matches the id. The base ids all lead to componentFace_, so asking
// for funknown gives the same pointer each time, as COM identity requires. On an unknown id the
// host gets null and no reference is taken.
v3_result Component::queryInterface(const v3_tuid iid, void** obj) {
    void* face = nullptr;
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_base_iid) ||
        sameId(iid, v3_component_iid))
        face = &componentFace_;
    else if (sameId(iid, v3_audio_processor_iid))
        face = &processorFace_;
    else if (sameId(iid, v3_edit_controller_iid))
        face = &controllerFace_;
    else if (sameId(iid, v3_process_context_requirements_iid))
        face = &contextFace_;
    else if (sameId(iid, v3_unit_information_iid))
        face = &unitFace_;
    *obj = face;
    if (!face) return V3_NO_INTERFACE;
    ref();
    return V3_OK;
}

// The count is kept in a local because no member may be read after the delete.
uint32_t Component::unref() {
    const uint32_t left = refs_.drop();
    if (left == 0) delete this;
    return left;
}

// Builds the host record, creates and initialises the plug-in, then reads its extensions and
// tables. A failure on the way goes through terminate, which brings inits_ from 1 back to 0, so a
// later initialize starts afresh.
v3_result Component::initialize(v3_funknown** context) {
    // A host that treats the component and its controller as two objects
    // initialises this one twice; only the first counts.
    if (inits_++ > 0) return V3_OK;
    // deliver works only on this thread, so the first initialize decides which thread that is.
    mainThread_ = std::this_thread::get_id();
    try {
        context_ = Ref<v3_funknown>::share(context);
        contextRunLoop_ =
            Ref<v3_run_loop>::adopt(vst3::queryInterface<v3_run_loop>(context, v3_run_loop_iid));
        hostRecord_ = std::make_unique<HostRecord>(*this, hostName(context));
        // Room for kEditSlots edits up front; deliver empties the vector with clear, which keeps
        // the capacity.
        mainEdits_.reserve(kEditSlots);
    } catch (...) {
        terminate();
        return V3_NOMEM;
    }
    plugin_ = factory_->create_plugin(factory_, hostRecord_->clap(), descriptor_->id);
    // CLAP wants destroy even after a failed init. plugin_ is then nulled so that terminate does
    // not deactivate or destroy it again.
    if (plugin_ && !plugin_->init(plugin_)) {
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
    if (!plugin_) {
        terminate();
        return V3_FALSE;
    }
    // CLAP forbids asking for extensions before init has succeeded. Each pointer may be null when
    // the plug-in lacks the extension, so users test it first.
    const auto ext = [this](const char* id) { return plugin_->get_extension(plugin_, id); };
    paramsExt_ = static_cast<const clap_plugin_params*>(ext(CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state*>(ext(CLAP_EXT_STATE));
    ports_ = static_cast<const clap_plugin_audio_ports*>(ext(CLAP_EXT_AUDIO_PORTS));
    latencyExt_ = static_cast<const clap_plugin_latency*>(ext(CLAP_EXT_LATENCY));
    render_ = static_cast<const kit_clap_plugin_render*>(ext(KIT_CLAP_EXT_RENDER));
    tail_ = static_cast<const kit_clap_plugin_tail*>(ext(KIT_CLAP_EXT_TAIL));
    position_ =
        static_cast<const kit_clap_plugin_param_position*>(ext(KIT_CLAP_EXT_PARAM_POSITION));
    gui_ = static_cast<const clap_plugin_gui*>(ext(CLAP_EXT_GUI));
    timerSupport_ = static_cast<const clap_plugin_timer_support*>(ext(CLAP_EXT_TIMER_SUPPORT));
    try {
        readParams();
        readPorts();
        readPrograms();
    } catch (...) {
        terminate();
        return V3_NOMEM;
    }
    timers_.setRunLoop(contextRunLoop_.get());
    return V3_OK;
}

// Undoes initialize, but only on the last matching call: after two initialize calls inits_ is 2,
// the first terminate lowers it to 1 and returns, the second reaches 0 and tears down. The view
// goes first, while the plug-in it shows still exists.
v3_result Component::terminate() {
    if (inits_ == 0 || --inits_ > 0) return V3_OK;
    if (view_) view_->pluginGone();
    if (plugin_) {
        // CLAP requires a plug-in to be deactivated before destroy; on an inactive one this
        // returns at once.
        setActive(false);
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
    // The timers were given contextRunLoop_'s pointer, so they are cleared before that reference
    // is released below.
    timers_.clear();
    paramsExt_ = nullptr;
    state_ = nullptr;
    ports_ = nullptr;
    latencyExt_ = nullptr;
    render_ = nullptr;
    tail_ = nullptr;
    position_ = nullptr;
    presetLoad_ = nullptr;
    gui_ = nullptr;
    timerSupport_ = nullptr;
    handler2_.reset();
    handler_.reset();
    contextRunLoop_.reset();
    context_.reset();
    // Goes after the plug-in's destroy, since the plug-in was created with this record's clap_host
    // and may call it until then.
    hostRecord_.reset();
    return V3_OK;
}

// Also called by rescan, so the table and the controller's values are sized together whenever the
// parameters change.
void Component::readParams() {
    params_.read(plugin_, paramsExt_, position_);
    controllerValues_.resize(params_.count());
}

// Starts from empty lists, so without the audio ports extension the component has no buses. The
// buffer arrays get one entry per listed port.
void Component::readPorts() {
    inPorts_.clear();
    outPorts_.clear();
    if (!ports_) return;
    for (bool isInput : {true, false}) {
        auto& list = isInput ? inPorts_ : outPorts_;
        const uint32_t n = ports_->count(plugin_, isInput);
        for (uint32_t i = 0; i < n; ++i) {
            clap_audio_port_info info{};
            if (ports_->get(plugin_, i, isInput, &info)) list.push_back(info);
        }
    }
    inBuffers_.resize(inPorts_.size());
    outBuffers_.resize(outPorts_.size());
}

// Event buses count as none. busInfo and activateBus apply the same rule, so a media type other
// than audio is refused there.
int32_t Component::busCount(int32_t mediaType, int32_t direction) const {
    if (mediaType != V3_AUDIO) return 0;
    return int32_t(direction == V3_INPUT ? inPorts_.size() : outPorts_.size());
}

v3_result Component::busInfo(int32_t mediaType, int32_t direction, int32_t index,
                             v3_bus_info* info) const {
    const auto& list = direction == V3_INPUT ? inPorts_ : outPorts_;
    if (mediaType != V3_AUDIO || !info || index < 0 || size_t(index) >= list.size())
        return V3_INVALID_ARG;
    const clap_audio_port_info& port = list[size_t(index)];
    std::memset(info, 0, sizeof *info);
    info->media_type = V3_AUDIO;
    info->direction = direction;
    info->channel_count = int32_t(port.channel_count);
    toUtf16(port.name, info->bus_name, std::size(info->bus_name));
    const bool main = (port.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0;
    info->bus_type = main ? V3_MAIN : V3_AUX;
    info->flags = main ? V3_DEFAULT_ACTIVE : 0;
    return V3_OK;
}

// Only checks that the bus exists; the requested state is not kept.
v3_result Component::activateBus(int32_t mediaType, int32_t direction, int32_t index, bool) {
    return index >= 0 && index < busCount(mediaType, direction) ? V3_OK : V3_INVALID_ARG;
}

// Moves the plug-in between CLAP's inactive and active states; asking for the present state
// changes nothing. sampleRate_, maxFrames_ and offline_ are read at activation, so they must be
// set before it.
v3_result Component::setActive(bool state) {
    if (!plugin_) return V3_NOT_INITIALIZED;
    if (state == active_.load(std::memory_order_relaxed)) return V3_OK;
    if (!state) {
        active_.store(false, std::memory_order_release);
        // The host no longer processes: the audio-thread side is ours.
        if (started_) plugin_->stop_processing(plugin_);
        // Leaving the active state has a fixed order in CLAP: stop_processing, then deactivate.
        // Only then may parameters be flushed from the main thread, so the controller's values
        // follow last.
        started_ = false;
        plugin_->deactivate(plugin_);
        flushControllerValues(mainInput_, mainOut_.clap());
        return V3_OK;
    }
    if (render_)
        render_->set(plugin_, offline_ ? KIT_CLAP_RENDER_OFFLINE : KIT_CLAP_RENDER_REALTIME);
    if (!plugin_->activate(plugin_, sampleRate_, 1, maxFrames_)) return V3_FALSE;
    const uint32_t latency = latencyExt_ ? latencyExt_->get(plugin_) : 0;
    // The latency is stored before the restart is asked for, so the activation that follows does
    // not ask again. With latency_ at 0 and a plug-in reporting 64, the first activation asks; the
    // next sees 64 twice and does not.
    if (latency != latency_) {
        latency_ = latency;
        requestRestart();
    }
    steadyTime_ = 0;
    started_ = false;
    // Stored last with release order: a thread that reads true with acquire also sees the latency,
    // steadyTime_ and started_ set above.
    active_.store(true, std::memory_order_release);
    return V3_OK;
}

v3_result Component::setState(v3_bstream** stream) {
    if (!plugin_ || !state_ || !stream) return V3_FALSE;
    InStream in(stream);
    // A value still waiting could be on its way into a block that ends
    // after the load: the load waits for that block and keeps the audio side
    // until the values are dropped.
    const bool held = active_.load(std::memory_order_acquire) && controllerValues_.anyWaiting() &&
                      holdAudioSide(std::chrono::seconds(1));
    // The load runs whether or not the audio side was held: held is false when inactive, when no
    // value waits, or when a second passed without getting it.
    const bool loaded = state_->load(plugin_, in.clap());
    // The loaded values replace what the controller was given before.
    if (loaded) {
        // Only after a successful load; a failed one leaves the waiting values in place.
        controllerValues_.restored();
        programRestored();
    }
    // Released only if this call took it; otherwise the flag may belong to the audio thread.
    if (held) audioSide_.store(false, std::memory_order_release);
    return loaded ? V3_OK : V3_FALSE;
}

// Takes audioSide_ as a lock. exchange returns the old value, so false means it was free and is
// now ours; true means someone else has it, and we retry about every millisecond. The flag is
// tried before the clock is read, so even zero patience gets one attempt. After true, the caller
// must store false.
bool Component::holdAudioSide(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (audioSide_.exchange(true, std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

v3_result Component::getState(v3_bstream** stream) {
    // Values and edits still on their way are dealt with before the save. deliver may call into
    // the plug-in and the host, hence the check of plugin_ after it.
    if (active_.load(std::memory_order_acquire)) settleControllerValues();
    deliver();
    if (!plugin_ || !state_ || !stream) return V3_FALSE;
    OutStream out(stream);
    return state_->save(plugin_, out.clap()) ? V3_OK : V3_FALSE;
}

// ---- the plug-in's edits and requests ------------------------------------------

bool Component::pushEvent(const clap_event_header* e, bool audioThread) {
    // The result tells the plug-in whether its event was taken: false only when the queue had no
    // room for it. Events of other kinds and unknown parameter ids count as taken and are dropped.
    const std::optional<hosting::ParamEdit> edit = hosting::paramEditOf(e);
    if (!edit) return true;  // nothing else travels to a VST3 host
    const clap_param_info* info = param(edit->id);
    if (!info) return true;
    switch (edit->kind) {
        case hosting::ParamEdit::Kind::Value:
            // VST3 hosts deal in normalised values, so the plain CLAP value is converted here,
            // before it is queued. Gesture edits carry 0.0, which sendEdit does not read.
            return queueEdit({Edit::Perform, edit->id, params_.toNormalised(*info, edit->value)},
                             audioThread);
        case hosting::ParamEdit::Kind::Begin:
            return queueEdit({Edit::Begin, edit->id, 0.0}, audioThread);
        case hosting::ParamEdit::Kind::End:
            return queueEdit({Edit::End, edit->id, 0.0}, audioThread);
    }
    return true;
}

// The two threads have separate queues, since growing a vector may allocate, which the audio
// thread must not do. deliver empties both, the audio thread's first.
bool Component::queueEdit(const Edit& edit, bool audioThread) {
    if (audioThread) return edits_.push(edit);
    try {
        mainEdits_.push_back(edit);
        return true;
    } catch (...) {
        return false;
    }
}

// Without a handler the edit is dropped. The argument may be an element of mainEdits_, which a
// handler's callback can grow and so move, so nothing of it may be read after the handler call.
void Component::sendEdit(const Edit& edit) {
    if (!handler_) return;
    const auto& h = tableOf<ComponentHandlerTable>(handler_.get())->handler;
    switch (edit.kind) {
        case Edit::Begin:
            h.begin_edit(handler_.get(), edit.id);
            break;
        case Edit::Perform:
            h.perform_edit(handler_.get(), edit.id, edit.normalised);
            break;
        case Edit::End:
            h.end_edit(handler_.get(), edit.id);
            break;
    }
}

void Component::restart(int32_t flags) {
    if (handler_)
        tableOf<ComponentHandlerTable>(handler_.get())
            ->handler.restart_component(handler_.get(), flags);
}

void Component::deliver() {
    // Some hosts ask for values from other threads too.
    if (delivering_ || !plugin_ || std::this_thread::get_id() != mainThread_) return;
    // Host calls made below can lead back into deliver; the flag makes that inner call return at
    // once instead of sending the same edits again.
    delivering_ = true;
    // While active, process answers a flush request on the audio thread.
    if (paramsExt_ && !active_.load(std::memory_order_acquire) &&
        flushRequested_.exchange(false, std::memory_order_acq_rel))
        paramsExt_->flush(plugin_, mainInput_.list(), mainOut_.clap());
    // Drained after the flush, so that edits it puts out go to the host in this same call.
    Edit edit;
    while (edits_.pop(edit)) sendEdit(edit);
    // The handler may call back and add more: walk by index.
    for (size_t i = 0; i < mainEdits_.size(); ++i) sendEdit(mainEdits_[i]);
    mainEdits_.clear();
    // exchange clears the request before acting on it, so one raised meanwhile stays set for the
    // next deliver.
    if (restartRequested_.exchange(false, std::memory_order_acq_rel))
        restart(V3_RESTART_LATENCY_CHANGED);
    if (callbackRequested_.exchange(false, std::memory_order_acq_rel))
        plugin_->on_main_thread(plugin_);
    loadWantedProgram();
    delivering_ = false;
}

// Gathers the CLAP flags into one restart call. VALUES alone gives only the values flag and keeps
// the table; INFO or ALL also announces new titles.
void Component::rescan(clap_param_rescan_flags flags) {
    int32_t restartFlags = 0;
    if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT))
        restartFlags |= V3_RESTART_PARAM_VALUES_CHANGED;
    if (flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL)) {
        // CLAP allows a new table only while the plug-in is inactive.
        if (!active_.load(std::memory_order_acquire)) {
            try {
                readParams();
            } catch (...) {
            }
        }
        // Announced while active as well, although the table is then not read again.
        restartFlags |= V3_RESTART_PARAM_TITLES_CHANGED | V3_RESTART_PARAM_VALUES_CHANGED;
    }
    if (restartFlags) restart(restartFlags);
}

void Component::markDirty() {
    if (handler2_)
        tableOf<ComponentHandler2Table>(handler2_.get())->handler2.set_dirty(handler2_.get(), 1);
}

bool Component::requestResize(uint32_t width, uint32_t height) {
    return view_ && view_->requestResize(width, height);
}

// A view that is no longer the current one changes nothing. Otherwise the timers go back to the
// context's run loop, as the view's frame may have supplied another.
void Component::viewGone(View* view) {
    if (view_ != view) return;
    view_ = nullptr;
    timers_.setRunLoop(contextRunLoop_.get());
}

// The frame's run loop takes precedence over the context's. A null frame, or one without a run
// loop, falls back to the context's, which may itself be null.
void Component::frameChanged(v3_plugin_frame** frame) {
    auto loop = Ref<v3_run_loop>::adopt(vst3::queryInterface<v3_run_loop>(frame, v3_run_loop_iid));
    timers_.setRunLoop(loop ? loop.get() : contextRunLoop_.get());
}

// Each tick also serves as a regular chance to deliver, even without timer support. plugin_ is
// tested after deliver because that calls into the host. Edits made in on_timer wait for a later
// deliver.
void Component::onTimer(clap_id id) {
    deliver();
    if (plugin_ && timerSupport_) timerSupport_->on_timer(plugin_, id);
}

}  // namespace kit::vst3
