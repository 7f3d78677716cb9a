/*
 * Drives one CLAP plug-in through its life cycle and wraps its extensions in checked C++ calls.
 * The state moves from Created to Initialised, Active and Processing, and each step is refused
 * from the wrong state. Extension pointers are fetched once after init; a null one makes its
 * wrappers return false, zero or nullopt. Calls that belong to the audio thread run inside a
 * Host::AudioThreadScope, so the Host judges callbacks made during them correctly. What the
 * plug-in asks for in between stays pending in the Host until idle, or for a flush also process,
 * takes it.
 */
#include "host/instance.h"

#include "host/menu_builder.h"

#include <algorithm>

namespace kithost {
namespace {

// Callers may pass a null error when they do not want the text.
void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Checked once, before an Instance exists, so the methods below can call these ten functions
// without testing them.
bool complete(const clap_plugin* p) {
    return p->init && p->destroy && p->activate && p->deactivate && p->start_processing &&
           p->stop_processing && p->reset && p->process && p->get_extension && p->on_main_thread;
}

// Binds to the array itself, so N is its real size. Overwriting the last byte bounds later string
// reads even if the plug-in filled the whole field; a shorter string is unaffected.
template <size_t N>
void terminate(char (&text)[N]) {
    text[N - 1] = '\0';
}

kit_clap_context_menu_target targetRecord(const MenuTarget& target) {
    return {target.kind, target.id};
}

}  // namespace

std::unique_ptr<Instance> Instance::create(const PluginLibrary& library, Host& host,
                                           std::string_view pluginId, std::string* error) {
    // A string_view need not end in a null character, and create_plugin takes a C string, so the
    // id is copied.
    const std::string id(pluginId);
    if (!library.descriptorById(id)) {
        fail(error, library.path() + " has no plug-in with id \"" + id + "\"");
        return nullptr;
    }
    // Claimed only once the id is known to exist, so the failure above has nothing to undo. From
    // here on, each failure path must release the host, or it could never serve another instance.
    if (!host.claim()) {
        fail(error, "the host already serves another plug-in instance");
        return nullptr;
    }
    const clap_plugin_factory* factory = library.factory();
    // The plug-in gets the clap_host here and may keep it, which is why the Host has to outlive
    // the Instance.
    const clap_plugin* plugin = factory->create_plugin(factory, host.clap(), id.c_str());
    if (!plugin) {
        host.release();
        fail(error, "the factory of " + library.path() + " could not create \"" + id + "\"");
        return nullptr;
    }
    if (!complete(plugin)) {
        // destroy may itself be the missing function, so it is tested before it is used to clean
        // up.
        if (plugin->destroy) plugin->destroy(plugin);
        host.release();
        fail(error, "\"" + id + "\" returned a clap_plugin with a null function");
        return nullptr;
    }
    // From here the Instance owns both the plug-in and the claim on the host; its destructor gives
    // them back.
    return std::unique_ptr<Instance>(new Instance(library, host, plugin));
}

std::unique_ptr<Instance> Instance::open(const PluginLibrary& library, Host& host,
                                         std::string_view pluginId, std::string* error) {
    std::unique_ptr<Instance> instance = create(library, host, pluginId, error);
    // When init fails, leaving this function destroys the Instance, which destroys the plug-in and
    // releases the host. The caller can then try again with the same Host.
    if (instance && !instance->init()) {
        fail(error, std::string("\"").append(pluginId).append("\" refused init"));
        return nullptr;
    }
    return instance;
}

Instance::Instance(const PluginLibrary& library, Host& host, const clap_plugin* plugin)
    : library_(library), host_(host), plugin_(plugin) {}

Instance::~Instance() {
    // The order matters: the GUI goes first, then processing and activation are undone, then the
    // plug-in is destroyed. The host is released last, so no other instance can claim it while
    // this plug-in can still call it.
    guiDestroy();
    deactivate();
    plugin_->destroy(plugin_);
    host_.release();
}

// ---- life cycle -------------------------------------------------------------

bool Instance::init() {
    // init gets a single attempt. After a failure the state stays Created, so the second flag is
    // what stops a retry on the same plug-in.
    if (state_ != InstanceState::Created || initTried_) return false;
    initTried_ = true;
    if (!plugin_->init(plugin_)) return false;
    state_ = InstanceState::Initialised;
    // CLAP allows get_extension only once init has succeeded, so the lookup cannot happen in the
    // constructor.
    findExtensions();
    return true;
}

void Instance::findExtensions() {
    paramsExt_ = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    stateExt_ = extension<clap_plugin_state>(CLAP_EXT_STATE);
    audioPortsExt_ = extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    notePortsExt_ = extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
    latencyExt_ = extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    renderExt_ = extension<kit_clap_plugin_render>(KIT_CLAP_EXT_RENDER);
    guiExt_ = extension<clap_plugin_gui>(CLAP_EXT_GUI);
    timerSupportExt_ = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    contextMenuExt_ = extension<PluginContextMenuExt>(KIT_CLAP_EXT_CONTEXT_MENU);
    // The compat id is tried only when the current one gives nothing; both are read through the
    // same struct type.
    if (!contextMenuExt_) {
        contextMenuExt_ = extension<PluginContextMenuExt>(KIT_CLAP_EXT_CONTEXT_MENU_COMPAT);
    }
}

bool Instance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    if (state_ != InstanceState::Initialised) return false;
    // The settings below are stored only on success. idle reuses them for a restart, and process
    // checks its frame count against maxFrames_.
    if (!plugin_->activate(plugin_, sampleRate, minFrames, maxFrames)) return false;
    state_ = InstanceState::Active;
    sampleRate_ = sampleRate;
    minFrames_ = minFrames;
    maxFrames_ = maxFrames;
    // Each activation starts the default steady time at zero again.
    framesProcessed_ = 0;
    return true;
}

void Instance::deactivate() {
    // Brings Processing down to Active first, so the test below covers both cases. From Created or
    // Initialised neither step does anything, which lets the destructor call this unconditionally.
    stopProcessing();
    if (state_ != InstanceState::Active) return;
    plugin_->deactivate(plugin_);
    state_ = InstanceState::Initialised;
}

bool Instance::startProcessing() {
    if (state_ != InstanceState::Active) return false;
    // The scope makes this thread the audio thread for the call, as CLAP expects for
    // start_processing, and hands the role back on every return.
    Host::AudioThreadScope audio(host_);
    if (!plugin_->start_processing(plugin_)) return false;
    state_ = InstanceState::Processing;
    return true;
}

void Instance::stopProcessing() {
    if (state_ != InstanceState::Processing) return;
    Host::AudioThreadScope audio(host_);
    plugin_->stop_processing(plugin_);
    state_ = InstanceState::Active;
}

void Instance::reset() {
    // Leaves the state and framesProcessed_ alone, so the default steady time runs on across a
    // reset.
    if (!isActive()) return;
    Host::AudioThreadScope audio(host_);
    plugin_->reset(plugin_);
}

clap_process_status Instance::process(const ProcessCall& call) {
    // A block longer than activation promised is refused before the plug-in sees it. With
    // maxFrames_ at 512, a call of 513 frames returns the error and 512 goes through.
    if (state_ != InstanceState::Processing || call.frames > maxFrames_) {
        return CLAP_PROCESS_ERROR;
    }
    size_t channels = 0, channels64 = 0;
    for (std::span<const AudioBus> buses : {call.inputs, call.outputs}) {
        for (const AudioBus& bus : buses) {
            channels += bus.channels.size();
            channels64 += bus.channels64.size();
        }
    }
    // Both arrays get their full size before any pointer into them is handed out; growing them
    // during the fill could move the storage and leave earlier buses dangling. They are members,
    // so later calls can reuse the capacity.
    channelPointers_.resize(channels);
    channelPointers64_.resize(channels64);

    // Both cursors run on from the inputs into the outputs. With two stereo float inputs and one
    // stereo float output there are 6 pointers, and the buses start at 0, 2 and 4.
    float** next = channelPointers_.data();
    double** next64 = channelPointers64_.data();
    auto fill = [&](std::span<const AudioBus> buses, std::vector<clap_audio_buffer>& out) {
        out.resize(buses.size());
        for (size_t i = 0; i < buses.size(); ++i) {
            const AudioBus& bus = buses[i];
            std::copy(bus.channels.begin(), bus.channels.end(), next);
            std::copy(bus.channels64.begin(), bus.channels64.end(), next64);
            // A sample format the bus does not carry is passed as null, not as a pointer to an
            // empty range. The channel count is the larger of the two: 2 float and 0 double
            // channels give 2.
            out[i] = {bus.channels.empty() ? nullptr : next,
                      bus.channels64.empty() ? nullptr : next64,
                      static_cast<uint32_t>(std::max(bus.channels.size(), bus.channels64.size())),
                      bus.latency, bus.constantMask};
            next += bus.channels.size();
            next64 += bus.channels64.size();
        }
    };
    fill(call.inputs, inBuffers_);
    fill(call.outputs, outBuffers_);

    OutputEventList* outEvents = call.outEvents;
    if (!outEvents) {
        // Emptied on each use, so events nobody asked for do not pile up from block to block.
        dropEvents_.clear();
        outEvents = &dropEvents_;
    }
    const InputEventList* inEvents = call.inEvents ? call.inEvents : &noEvents_;

    clap_process p{};
    // Without a time from the caller, the frames processed since activation are used: after two
    // blocks of 256 the third starts at 512.
    p.steady_time = call.steadyTime.value_or(framesProcessed_);
    p.frames_count = call.frames;
    p.transport = call.transport;
    p.audio_inputs = inBuffers_.data();
    p.audio_outputs = outBuffers_.data();
    p.audio_inputs_count = static_cast<uint32_t>(inBuffers_.size());
    p.audio_outputs_count = static_cast<uint32_t>(outBuffers_.size());
    p.in_events = inEvents->clap();
    p.out_events = outEvents->clap();

    Host::AudioThreadScope audio(host_);
    // Taken before the call, so a flush requested during process stays pending for the next one.
    host_.takeFlushRequest();  // this call is the flush the plug-in asked for
    const clap_process_status status = plugin_->process(plugin_, &p);
    // Counted whatever the status is, so an error from the plug-in does not hold the default time
    // back.
    framesProcessed_ += call.frames;
    return status;
}

clap_process_status Instance::process(std::span<float* const> inputs,
                                      std::span<float* const> outputs, uint32_t frames,
                                      const InputEventList* inEvents, OutputEventList* outEvents,
                                      const clap_event_transport* transport) {
    return processMain(AudioBus{inputs}, AudioBus{outputs}, frames, inEvents, outEvents, transport);
}

clap_process_status Instance::process(std::span<double* const> inputs,
                                      std::span<double* const> outputs, uint32_t frames,
                                      const InputEventList* inEvents, OutputEventList* outEvents,
                                      const clap_event_transport* transport) {
    // The empty first member is the float channel list; the doubles go in the second.
    return processMain(AudioBus{{}, inputs}, AudioBus{{}, outputs}, frames, inEvents, outEvents,
                       transport);
}

clap_process_status Instance::processMain(const AudioBus& in, const AudioBus& out, uint32_t frames,
                                          const InputEventList* inEvents,
                                          OutputEventList* outEvents,
                                          const clap_event_transport* transport) {
    // A side with no channels is passed as no bus at all, instead of one bus with zero channels.
    // An instrument with outputs only therefore sees an input count of 0.
    const bool hasIn = !in.channels.empty() || !in.channels64.empty();
    const bool hasOut = !out.channels.empty() || !out.channels64.empty();
    ProcessCall call;
    call.frames = frames;
    // The span points at the caller's AudioBus, which both overloads create as a temporary that
    // lives until this call returns.
    if (hasIn) call.inputs = std::span(&in, 1);
    if (hasOut) call.outputs = std::span(&out, 1);
    call.inEvents = inEvents;
    call.outEvents = outEvents;
    call.transport = transport;
    return process(call);
}

void Instance::idle(OutputEventList* flushOut) {
    // Each take clears its flag before the work is done, so a request made from inside
    // on_main_thread survives for the next idle.
    if (host_.takeCallbackRequest()) onMainThread();
    // The request is consumed even when the plug-in is not active, since the next activate does
    // the same job.
    if (host_.takeRestartRequest() && isActive()) {
        // Read before deactivate, which ends processing and would lose the answer.
        const bool wasProcessing = isProcessing();
        const double sampleRate = sampleRate_;
        deactivate();
        // If activation fails, the plug-in stays deactivated and processing is not resumed.
        if (activate(sampleRate, minFrames_, maxFrames_) && wasProcessing) startProcessing();
    }
    // Comes after the restart, so it also sees a plug-in that was just reactivated. If the restart
    // already resumed processing, the state is no longer Active and nothing is started twice.
    if (host_.takeProcessRequest() && state_ == InstanceState::Active) startProcessing();
    // While processing, the next process call serves a flush request.
    if (!isProcessing() && paramsExt_ && host_.takeFlushRequest()) {
        // Gives the plug-in a list to write to when the caller wants no events; it is thrown away
        // at the end of the block.
        OutputEventList dropped;
        flush(noEvents_, flushOut ? *flushOut : dropped);
    }
}

void Instance::onMainThread() {
    // Does nothing before a successful init, when the plug-in is not ready for the call.
    if (state_ != InstanceState::Created) plugin_->on_main_thread(plugin_);
}

// ---- params -----------------------------------------------------------------

uint32_t Instance::paramCount() const {
    return paramsExt_ ? paramsExt_->count(plugin_) : 0;
}

std::optional<clap_param_info> Instance::paramInfo(uint32_t index) const {
    if (!paramsExt_) return std::nullopt;
    // Zeroed first, so fields the plug-in leaves unset read as zero.
    clap_param_info info{};
    if (!paramsExt_->get_info(plugin_, index, &info)) return std::nullopt;
    terminate(info.name);
    terminate(info.module);
    return info;
}

std::optional<clap_param_info> Instance::paramInfoById(clap_id id) const {
    // A linear search by index. An index whose info the plug-in refuses is skipped, so one bad
    // entry does not hide the parameters after it.
    const uint32_t count = paramCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<clap_param_info> info = paramInfo(i);
        if (info && info->id == id) return info;
    }
    return std::nullopt;
}

std::optional<double> Instance::paramValue(clap_id id) const {
    double value = 0.0;
    if (!paramsExt_ || !paramsExt_->get_value(plugin_, id, &value)) return std::nullopt;
    return value;
}

std::optional<std::string> Instance::valueToText(clap_id id, double value,
                                                 uint32_t capacity) const {
    if (!paramsExt_) return std::nullopt;
    // A capacity of 0 becomes 1, since back() needs at least one element. With 1 there is room
    // only for the terminator, so the text comes back empty.
    capacity = std::max(capacity, 1u);
    std::vector<char> text(capacity, '\0');
    if (!paramsExt_->value_to_text(plugin_, id, value, text.data(), capacity)) {
        return std::nullopt;
    }
    // Ends the text inside the buffer even if the plug-in filled every byte; the string is then
    // cut at the first null.
    text.back() = '\0';
    return std::string(text.data());
}

std::optional<double> Instance::textToValue(clap_id id, const std::string& text) const {
    double value = 0.0;
    if (!paramsExt_ || !paramsExt_->text_to_value(plugin_, id, text.c_str(), &value)) {
        return std::nullopt;
    }
    return value;
}

bool Instance::flush(const InputEventList& in, OutputEventList& out) {
    // During processing, events go through process instead, so a separate flush is refused, as it
    // is before init.
    if (!paramsExt_ || isProcessing() || state_ == InstanceState::Created) return false;
    if (isActive()) {
        // CLAP puts params flush on the audio thread while the plug-in is active and on the main
        // thread otherwise, so only this branch takes the role.
        Host::AudioThreadScope audio(host_);
        paramsExt_->flush(plugin_, in.clap(), out.clap());
    } else {
        paramsExt_->flush(plugin_, in.clap(), out.clap());
    }
    return true;
}

// ---- state ------------------------------------------------------------------

bool Instance::saveState(MemoryOutStream& stream) const {
    return stateExt_ && stateExt_->save(plugin_, stream.clap());
}

bool Instance::loadState(MemoryInStream& stream) {
    return stateExt_ && stateExt_->load(plugin_, stream.clap());
}

std::optional<std::vector<uint8_t>> Instance::saveState() const {
    MemoryOutStream stream;
    // On failure the bytes already written are dropped with the stream, and the caller gets no
    // partial state.
    if (!saveState(stream)) return std::nullopt;
    return stream.bytes();
}

bool Instance::loadState(std::span<const uint8_t> bytes) {
    MemoryInStream stream(bytes);
    return loadState(stream);
}

// ---- ports, latency, render -------------------------------------------------

uint32_t Instance::audioPortCount(bool isInput) const {
    // Zero means either no ports or no audio-ports extension.
    return audioPortsExt_ ? audioPortsExt_->count(plugin_, isInput) : 0;
}

std::optional<clap_audio_port_info> Instance::audioPortInfo(uint32_t index, bool isInput) const {
    clap_audio_port_info info{};
    if (!audioPortsExt_ || !audioPortsExt_->get(plugin_, index, isInput, &info)) {
        return std::nullopt;
    }
    terminate(info.name);
    return info;
}

uint32_t Instance::notePortCount(bool isInput) const {
    return notePortsExt_ ? notePortsExt_->count(plugin_, isInput) : 0;
}

std::optional<clap_note_port_info> Instance::notePortInfo(uint32_t index, bool isInput) const {
    clap_note_port_info info{};
    if (!notePortsExt_ || !notePortsExt_->get(plugin_, index, isInput, &info)) {
        return std::nullopt;
    }
    terminate(info.name);
    return info;
}

std::optional<uint32_t> Instance::latency() const {
    // No extension gives nullopt, which stays distinct from a reported latency of 0.
    if (!latencyExt_) return std::nullopt;
    return latencyExt_->get(plugin_);
}

std::optional<bool> Instance::hasHardRealtimeRequirement() const {
    if (!renderExt_) return std::nullopt;
    return renderExt_->has_hard_realtime_requirement(plugin_);
}

bool Instance::setRenderMode(kit_clap_plugin_render_mode mode) {
    return renderExt_ && renderExt_->set(plugin_, mode);
}

// ---- gui ----------------------------------------------------------------------

bool Instance::guiCreate(const char* api, bool isFloating) {
    // guiCreated_ can become true only past this test, so guiDestroy can use guiExt_ without
    // checking it again.
    if (!guiExt_ || guiCreated_ || state_ == InstanceState::Created) return false;
    guiCreated_ = guiExt_->create(plugin_, api, isFloating);
    return guiCreated_;
}

void Instance::guiDestroy() {
    // The flag makes a second call harmless, including the destructor's after an explicit
    // guiDestroy.
    if (!guiCreated_) return;
    guiExt_->destroy(plugin_);
    guiCreated_ = false;
}

// ---- timers -------------------------------------------------------------------

bool Instance::onTimer(clap_id timerId) {
    if (!timerSupportExt_) return false;
    // The id is passed on unchecked; true means only that the plug-in supports timers.
    timerSupportExt_->on_timer(plugin_, timerId);
    return true;
}

void Instance::fireTimers() {
    // Fires each active timer once, whatever its period. The loop runs over a copy, so the plug-in
    // may register or unregister timers from on_timer.
    for (const Timer& timer : host_.activeTimers()) onTimer(timer.id);
}

// ---- context menu ---------------------------------------------------------------

std::optional<std::vector<MenuItem>> Instance::contextMenu(std::optional<MenuTarget> target) const {
    if (!contextMenuExt_) return std::nullopt;
    MenuBuilder builder;
    // Declared outside the if so that it is still alive when populate reads it. Without a target
    // the plug-in gets null, not a zeroed record.
    kit_clap_context_menu_target record{};
    if (target) record = targetRecord(*target);
    if (!contextMenuExt_->populate(plugin_, target ? &record : nullptr, builder.clap())) {
        return std::nullopt;
    }
    return builder.items();
}

bool Instance::performMenuAction(std::optional<MenuTarget> target, clap_id action) {
    if (!contextMenuExt_) return false;
    kit_clap_context_menu_target record{};
    if (target) record = targetRecord(*target);
    // The plug-in's own answer is returned, so false means either a refusal or no context-menu
    // extension.
    return contextMenuExt_->perform(plugin_, target ? &record : nullptr, action);
}

}  // namespace kithost
