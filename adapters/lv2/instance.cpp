// The instance's life cycle, its ports and the run call.
#include "adapters/lv2/instance.h"

#include "guarded.h"
#include "adapters/lv2/features.h"
#include "adapters/lv2/ui.h"

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace kit::lv2 {
namespace {

// Frames per process call when the host names no maximum block length.
constexpr uint32_t kDefaultMaxFrames = 4096;

// The host's maximum block length, when its options name one.
uint32_t maxBlockLength(const LV2_Feature* const* features, const LV2_URID_Map* map) {
    // The option's key and type are numbers that only the host's map can give, so without a map
    // the options cannot be read.
    if (!map) return kDefaultMaxFrames;
    const auto* options =
        static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    if (!options) return kDefaultMaxFrames;
    const LV2_URID key = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
    // The list ends at an entry whose key and value are both zero. A value is read as an int32_t
    // only when its type and size say it is one; a zero or negative length is passed over.
    for (const LV2_Options_Option* o = options; o->key || o->value; ++o)
        if (o->key == key && o->type == atomInt && o->size == sizeof(int32_t)) {
            const int32_t frames = *static_cast<const int32_t*>(o->value);
            if (frames > 0) return uint32_t(frames);
        }
    return kDefaultMaxFrames;
}

// Only port 0 of each direction counts. A missing extension, no port or a failed get gives 0
// channels.
uint32_t channelCount(const clap_plugin* plugin, const clap_plugin_audio_ports* ports, bool input) {
    clap_audio_port_info info{};
    if (!ports || ports->count(plugin, input) == 0 || !ports->get(plugin, 0, input, &info))
        return 0;
    return info.channel_count;
}

clap_event_param_value paramEvent(const clap_param_info& info, double value) {
    return hosting::paramValueEvent(0, info.id, value, info.cookie);
}

}  // namespace

Instance* Instance::create(const clap_plugin_factory* factory,
                           const clap_plugin_descriptor* descriptor, double sampleRate,
                           const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    // Written as a negation so that a NaN rate is refused too, which `sampleRate <= 0.0` would let
    // through.
    if (!factory || !descriptor || !(sampleRate > 0.0)) return nullptr;
    auto* instance = new (std::nothrow)
        Instance(factory, descriptor, sampleRate, map, maxBlockLength(features, map));
    if (!instance) return nullptr;
    bool ready = false;
    try {
        ready = instance->init();
    } catch (...) {  // out of memory
    }
    // The destructor copes with an init that stopped halfway: plugin_ is either null or still to
    // be destroyed, and active_ is still false.
    if (!ready) {
        delete instance;
        return nullptr;
    }
    return instance;
}

Instance::Instance(const clap_plugin_factory* factory, const clap_plugin_descriptor* descriptor,
                   double sampleRate, const LV2_URID_Map* map, uint32_t maxFrames)
    : factory_(factory),
      descriptor_(descriptor),
      sampleRate_(sampleRate),
      maxFrames_(maxFrames),
      hostRecord_(*this) {
    // Without a map both ids keep their 0, which LV2 reserves as no valid URID.
    if (!map) return;
    const std::string stateUri = std::string(descriptor->url) + kStateSuffix;
    stateKey_ = map->map(map->handle, stateUri.c_str());
    atomString_ = map->map(map->handle, LV2_ATOM__String);
}

bool Instance::init() {
    plugin_ = factory_->create_plugin(factory_, hostRecord_.clap(), descriptor_->id);
    // A plug-in whose init failed is destroyed and forgotten here, so that the destructor does not
    // destroy it a second time.
    if (plugin_ && !plugin_->init(plugin_)) {
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
    if (!plugin_) return false;
    const auto ext = [this](const char* id) { return plugin_->get_extension(plugin_, id); };
    params_ = static_cast<const clap_plugin_params*>(ext(CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state*>(ext(CLAP_EXT_STATE));
    latency_ = static_cast<const clap_plugin_latency*>(ext(CLAP_EXT_LATENCY));
    gui_ = static_cast<const clap_plugin_gui*>(ext(CLAP_EXT_GUI));
    timerSupport_ = static_cast<const clap_plugin_timer_support*>(ext(CLAP_EXT_TIMER_SUPPORT));
    const auto* ports = static_cast<const clap_plugin_audio_ports*>(ext(CLAP_EXT_AUDIO_PORTS));

    layout_.inputs = channelCount(plugin_, ports, true);
    layout_.outputs = channelCount(plugin_, ports, false);
    for (uint32_t i = 0, n = params_ ? params_->count(plugin_) : 0; i < n; ++i) {
        clap_param_info info{};
        // A parameter's index is also its control port's offset, so a gap would shift the ports
        // after it. One failed get_info therefore gives up the whole instance.
        if (!params_->get_info(plugin_, i, &info)) return false;
        infos_.push_back(info);
    }
    layout_.params = uint32_t(infos_.size());

    ports_.assign(layout_.count(), nullptr);
    // NaN equals nothing, so the first finite value a port holds counts as moved.
    lastPortValues_.assign(layout_.params, std::numeric_limits<float>::quiet_NaN());
    pluginValues_ = std::make_unique<std::atomic<double>[]>(layout_.params);
    readPluginValues();
    // collectControls adds at most one event per parameter, so this size is enough and run never
    // has to grow the vector.
    events_.resize(layout_.params);
    edits_.resize(layout_.params);
    channels_.assign(layout_.inputs + layout_.outputs, nullptr);
    buffers_.resize(2);
    // Both buffers point into channels_, outputs after inputs: with 2 in and 2 out, the output
    // buffer starts at channels_[2]. Entries may be rewritten, but resizing the vector would leave
    // these pointers dangling.
    buffers_[0] = {channels_.data(), nullptr, layout_.inputs, 0, 0};
    buffers_[1] = {channels_.data() + layout_.inputs, nullptr, layout_.outputs, 0, 0};
    timers_.reserve(8);
    return true;
}

Instance::~Instance() {
    // The UI is told while the plug-in still exists.
    if (ui_) ui_->pluginGone();
    if (plugin_) {
        deactivate();
        plugin_->destroy(plugin_);
    }
}

void Instance::detachUi(Ui* ui) {
    // A UI that goes late must not unhook another one attached after it.
    if (ui_ == ui) ui_ = nullptr;
}

void Instance::connect(uint32_t port, void* data) {
    // Only the address is kept; activate and run use what it points to. Null means unconnected,
    // and an index beyond the layout is ignored.
    if (port < ports_.size()) ports_[port] = static_cast<float*>(data);
}

// Controls connected by now reach the plug-in before it starts, so the
// first block already sounds as they say.
void Instance::activate() {
    if (active_.load(std::memory_order_relaxed)) return;
    // The order matters: fresh plug-in values let collectControls leave out controls that already
    // agree, and the flush has to come before plugin_->activate, while CLAP still allows it on the
    // main thread.
    readPluginValues();
    collectControls();
    flushOnMainThread(inEvents_.clap());
    eventCount_ = 0;
    // A refusal leaves active_ false, so run gives silence instead of calling process.
    if (!plugin_->activate(plugin_, sampleRate_, 1, maxFrames_)) return;
    // CLAP tells the latency on the main thread: run writes what it was.
    latencyFrames_ = latency_ ? float(latency_->get(plugin_)) : 0.0f;
    started_ = false;
    steadyTime_ = 0;
    // Stored last and with release, so that a run which reads true with acquire also sees started_
    // and steadyTime_ as set above.
    active_.store(true, std::memory_order_release);
}

// The host no longer runs the plug-in: the audio-thread side is ours.
void Instance::deactivate() {
    if (!active_.load(std::memory_order_relaxed)) return;
    active_.store(false, std::memory_order_release);
    // run starts processing lazily, so an instance that never got that far has nothing to stop.
    if (started_) plugin_->stop_processing(plugin_);
    started_ = false;
    plugin_->deactivate(plugin_);
}

bool Instance::clampedValue(uint32_t param, float port, double* value) const {
    // NaN and infinities are refused and leave *value untouched. With a range of 0 to 1, a port at
    // 1.5 gives 1.0.
    if (!std::isfinite(port)) return false;
    const clap_param_info& info = infos_[param];
    *value = std::clamp(double(port), info.min_value, info.max_value);
    return true;
}

double Instance::readPluginValue(uint32_t param) {
    double value = 0.0;
    // A failed get_value may still have written to value, so it goes back to 0.
    if (!params_->get_value(plugin_, infos_[param].id, &value)) value = 0.0;
    pluginValues_[param].store(value, std::memory_order_relaxed);
    return value;
}

void Instance::readPluginValues() {
    for (uint32_t p = 0; p < layout_.params; ++p) readPluginValue(p);
}

// Each control that moved since it was last read, and does not hold the
// plug-in's value already, becomes one value event; a value that is no
// number is passed over.
void Instance::collectControls() {
    eventCount_ = 0;
    for (uint32_t p = 0; p < layout_.params; ++p) {
        const float* port = ports_[layout_.firstControl() + p];
        if (!port) continue;
        const float v = *port;
        double value = 0.0;
        if (v == lastPortValues_[p] || !clampedValue(p, v, &value)) continue;
        // Remembered unclamped: with a maximum of 1.0, a port at 1.5 sends 1.0 once, and the next
        // run finds 1.5 unchanged. The test below compares as floats because a plug-in value of
        // 0.1 and a port at 0.1f differ as doubles; without it, the host's echo of the plug-in's
        // own edit would go back as a new change.
        lastPortValues_[p] = v;
        // A port holds the plug-in's value only to float precision.
        if (float(pluginValues_[p].load(std::memory_order_relaxed)) == v) continue;
        pluginValues_[p].store(value, std::memory_order_relaxed);
        events_[eventCount_++] = paramEvent(infos_[p], value);
    }
}

void Instance::run(uint32_t frames) {
    // Done ahead of the early return, so the host gets the latency on a silent run too.
    if (float* latency = ports_[layout_.latency()]) *latency = latencyFrames_;

    collectControls();
    // After the loop, connected means active with every audio channel connected. A single null
    // channel silences the whole block.
    bool connected = active_.load(std::memory_order_acquire);
    for (uint32_t c = 0; c < channels_.size(); ++c) {
        channels_[c] = ports_[c];
        connected = connected && channels_[c];
    }
    if (connected && frames > 0 && !started_) {
        // What the controls hold when processing starts is the starting
        // setting, not a change to glide to: the plug-in takes it before it
        // starts, and its reset sets out from it.
        if (eventCount_ > 0 && params_) {
            params_->flush(plugin_, inEvents_.clap(), outEvents_.clap());
            // These events are delivered, so neither the process nor the flush below may send them
            // again.
            eventCount_ = 0;
            plugin_->reset(plugin_);
        }
        // On failure started_ stays false, and the next run with frames tries again.
        started_ = plugin_->start_processing(plugin_);
    }
    if (!connected || frames == 0 || !started_) {
        // collectControls has already marked the moved controls as read, so on an active instance
        // the flush below must deliver them, or those changes would be lost.
        for (uint32_t c = layout_.inputs; c < channels_.size(); ++c)
            if (channels_[c]) std::memset(channels_[c], 0, sizeof(float) * frames);
        // While active, flush belongs to the audio thread.
        if (params_ && active_.load(std::memory_order_acquire))
            params_->flush(plugin_, inEvents_.clap(), outEvents_.clap());
        return;
    }
    // activate promised the plug-in at most maxFrames_ per call, so longer blocks are cut: 10000
    // frames at 4096 go as 4096, 4096 and 1808. Only the first piece carries the control events;
    // repeating them would apply them again.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(frames - done, maxFrames_);
        process(done, n, done == 0 ? inEvents_.clap() : noEvents_.clap());
        done += n;
    }
}

void Instance::process(uint32_t offset, uint32_t frames, const clap_input_events* in) {
    // buffers_ points at these entries, so moving them moves what the plug-in reads and writes.
    // The addition needs non-null ports, which run has checked.
    for (uint32_t c = 0; c < channels_.size(); ++c) channels_[c] = ports_[c] + offset;
    clap_process p{};
    p.steady_time = steadyTime_;
    p.frames_count = frames;
    p.audio_inputs = &buffers_[0];
    p.audio_inputs_count = layout_.inputs ? 1 : 0;
    p.audio_outputs = &buffers_[1];
    p.audio_outputs_count = layout_.outputs ? 1 : 0;
    p.in_events = in;
    p.out_events = outEvents_.clap();
    plugin_->process(plugin_, &p);
    // Counts the frames processed since activate, across pieces and runs.
    steadyTime_ += frames;
}

// Reached from inside the plug-in's process or flush, so it may be on either thread: it only
// touches atomics and the lock-free slots. Storing the value in pluginValues_ lets collectControls
// and hostValue recognise it when the host sends it back. An edit with an unknown id is accepted
// and dropped.
bool Instance::pushEvent(const clap_event_header* e) {
    const std::optional<hosting::ParamEdit> edit = hosting::paramEditOf(e);
    if (!edit) return true;  // nothing else travels to an LV2 host
    for (uint32_t p = 0; p < layout_.params; ++p) {
        if (infos_[p].id != edit->id) continue;
        switch (edit->kind) {
            case hosting::ParamEdit::Kind::Value:
                pluginValues_[p].store(edit->value, std::memory_order_relaxed);
                edits_.value(p, edit->value);
                break;
            case hosting::ParamEdit::Kind::Begin:
                edits_.gesture(p, Gesture::Begin);
                break;
            case hosting::ParamEdit::Kind::End:
                edits_.gesture(p, Gesture::End);
                break;
        }
    }
    return true;
}

void Instance::flushOnMainThread(const clap_input_events* in) {
    if (params_) params_->flush(plugin_, in, outEvents_.clap());
}

void Instance::hostValue(uint32_t port, float value) {
    // While active, run reads the port itself, and a flush from this thread would collide with the
    // audio thread's calls.
    if (!layout_.isControl(port) || active_.load(std::memory_order_acquire)) return;
    const uint32_t p = port - layout_.firstControl();
    double clamped = 0.0;
    // A value the plug-in already holds, to float precision, stops here, so its own edits do not
    // circle between it and the host.
    if (!clampedValue(p, value, &clamped) ||
        float(pluginValues_[p].load(std::memory_order_relaxed)) == value)
        return;
    pluginValues_[p].store(clamped, std::memory_order_relaxed);
    clap_event_param_value e = paramEvent(infos_[p], clamped);
    const hosting::OneEvent one(&e.header);
    flushOnMainThread(one.clap());
}

bool Instance::requestResize(uint32_t width, uint32_t height) {
    return ui_ && ui_->requestResize(width, height);
}

bool Instance::addTimer(clap_id* id) {
    try {
        // The push comes first, so a failure leaves *id and nextTimer_ as they were. Removing a
        // timer does not free its number for reuse.
        timers_.push_back(nextTimer_);
    } catch (...) {
        return false;
    }
    *id = nextTimer_++;
    return true;
}

bool Instance::removeTimer(clap_id id) {
    const auto it = std::find(timers_.begin(), timers_.end(), id);
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

void Instance::fireTimers() {
    // The loop reads the size anew at each step, so a timer added from a callback ticks in the
    // same pass, even if the vector moved its storage.
    if (!timerSupport_) return;
    // The plug-in may remove timers from its callback: walk by index.
    for (size_t i = 0; i < timers_.size(); ++i) timerSupport_->on_timer(plugin_, timers_[i]);
}

}  // namespace kit::lv2
