// The clap_plugin record of kit::Plugin and its life cycle.
#include "kit/plugin/plugin.h"

#include "guarded.h"
#include "kit/plugin/clap_extensions.h"

#include <clap/ext/latency.h>

#include <cstring>

namespace kit {
namespace {

// Fills the CLAP function table of one plug-in object and answers the calls that arrive through
// it. The constructor stores the object's own address in plugin_data; the entry points that need
// the object read it back from there and pass the call to a member function. Activation takes the
// rate and latency, looks up the host's tail extension, prepares the product and only then marks
// the plug-in active. Extension queries compare the id string and return a table or null.
Plugin* self(const clap_plugin* p) {
    return Plugin::from(p);
}

bool CLAP_ABI pluginInit(const clap_plugin*) {
    return true;
}
void CLAP_ABI pluginDestroy(const clap_plugin* p) {
    // The editor goes first, while the product it shows is still whole.
    self(p)->guiDestroy();
    delete self(p);
}
bool CLAP_ABI pluginActivate(const clap_plugin* p, double rate, uint32_t, uint32_t) {
    return self(p)->activate(rate);
}
void CLAP_ABI pluginDeactivate(const clap_plugin* p) {
    // Offsets belong to the running session, so they go before the plug-in turns inactive;
    // otherwise the next activation would start with the last run's modulation.
    self(p)->clearModulation();
    self(p)->deactivate();
}
bool CLAP_ABI pluginStartProcessing(const clap_plugin*) {
    return true;
}
void CLAP_ABI pluginStopProcessing(const clap_plugin*) {}
void CLAP_ABI pluginReset(const clap_plugin* p) {
    self(p)->clearModulation();
    self(p)->reset();
}
clap_process_status CLAP_ABI pluginProcess(const clap_plugin* p, const clap_process* process) {
    return self(p)->process(process);
}
const void* CLAP_ABI pluginGetExtension(const clap_plugin* p, const char* id) {
    return self(p)->extension(id);
}
void CLAP_ABI pluginOnMainThread(const clap_plugin* p) {
    self(p)->noticeHostChanges();
}

}  // namespace

Plugin::Plugin(const clap_host* host, const clap_plugin_descriptor* descriptor,
               std::span<const ParamInfo> params)
    : host_(host), params_(params), presets_(presetLibraryFor(descriptor)) {
    // plugin_ has no initialiser, so each field of the record has to be assigned here. The
    // descriptor is kept as a pointer and must outlive the object.
    plugin_.desc = descriptor;
    plugin_.plugin_data = this;
    plugin_.init = guarded<pluginInit>;
    plugin_.destroy = guarded<pluginDestroy>;
    plugin_.activate = guarded<pluginActivate>;
    plugin_.deactivate = guarded<pluginDeactivate>;
    plugin_.start_processing = guarded<pluginStartProcessing>;
    plugin_.stop_processing = guarded<pluginStopProcessing>;
    plugin_.reset = guarded<pluginReset>;
    plugin_.process = guarded<pluginProcess>;
    plugin_.get_extension = guarded<pluginGetExtension>;
    plugin_.on_main_thread = guarded<pluginOnMainThread>;
    palette = findPalette("example");
}

// The derived product is already gone when this body runs, so virtual calls reach only the base.
// That is why pluginDestroy closes the editor before the delete.
Plugin::~Plugin() {
    guiDestroy();
}

std::string_view Plugin::helpText() const {
    return plugin_.desc && plugin_.desc->description ? plugin_.desc->description : "";
}

bool Plugin::activate(double sampleRate) {
    // Stored first, so that a product's latency() and prepare() can read the new rate through
    // sampleRate().
    sampleRate_ = sampleRate;
    restartRequested_ = false;
    // Only a new value is news: some hosts answer `changed` with a restart,
    // which activates again and, told again, would restart for ever. The
    // value is taken before the host hears of it, so an activation from
    // inside `changed` finds nothing new.
    const uint32_t samples = latency();
    // reportedLatency_ starts at 0: a product with latency 0 reports nothing, one with 64 reports
    // at its first activation and again only when the value differs from 64.
    if (samples != reportedLatency_) {
        reportedLatency_ = samples;
        if (auto* hostLatency = hostExtension<clap_host_latency>(CLAP_EXT_LATENCY))
            hostLatency->changed(host_);
    }
    // Looked up once here so that setTail, called while processing, needs only the stored pointer.
    hostTail_ = hostExtension<kit_clap_host_tail>(KIT_CLAP_EXT_TAIL);
    prepare(sampleRate);
    // From here tail() answers with tail_ in place of tailAt(), so this follows prepare, which may
    // set the tail.
    active_.store(true, std::memory_order_relaxed);
    settle();  // what a host's preset load would replace
    return true;
}

const void* Plugin::extension(const char* id) const {
    if (!id) return nullptr;
    // An effect answers null, so the host sees no note ports on it.
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0)
        return kind_ == PluginKind::Effect ? nullptr : &clapNotePorts;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &clapLatency;
    if (std::strcmp(id, KIT_CLAP_EXT_RENDER) == 0) return &clapRender;
    if (std::strcmp(id, KIT_CLAP_EXT_TAIL) == 0) return &clapTail;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &clapParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &clapState;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &clapAudioPorts;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &clapGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &clapTimerSupport;
    // Several ids lead to the same table, so a host finds the extension under whichever of them it
    // asks for.
    for (const char* presetLoad : {KIT_CLAP_EXT_PRESET_LOAD, KIT_CLAP_EXT_PRESET_LOAD_COMPAT,
                                   KIT_CLAP_EXT_PRESET_LOAD_KIT}) {
        if (std::strcmp(id, presetLoad) == 0) return &clapPresetLoad;
    }
    if (std::strcmp(id, KIT_CLAP_EXT_PARAM_POSITION) == 0) return &clapParamPosition;
    if (std::strcmp(id, KIT_CLAP_EXT_PARAM_AT) == 0) return &clapParamAt;
    for (const char* remote : {KIT_CLAP_EXT_REMOTE_CONTROLS, KIT_CLAP_EXT_REMOTE_CONTROLS_COMPAT}) {
        if (std::strcmp(id, remote) == 0) return &clapRemoteControls;
    }
    for (const char* indication :
         {KIT_CLAP_EXT_PARAM_INDICATION, KIT_CLAP_EXT_PARAM_INDICATION_COMPAT}) {
        if (std::strcmp(id, indication) == 0) return &clapParamIndication;
    }
    return nullptr;
}

void Plugin::setTail(uint32_t samples) {
    // exchange stores the new value and returns the old one, so a product may call this in every
    // block: going from 0 to 4800 is news once, and 4800 again returns here. A call from prepare
    // only stores the value.
    if (tail_.exchange(samples, std::memory_order_relaxed) == samples) return;
    if (inProcess_ && hostTail_) hostTail_->changed(host_);
}

std::string Plugin::valueText(const ParamInfo& info, double v) const {
    ParamInfo d = displayInfo(info);
    // With an unchanged range and scale the value is formatted directly, without rounding from a
    // trip through the normalised position. Otherwise the position carries over: with linear
    // scales, 0.25 in 0 to 1 shown as 0 to 100 becomes 25.
    if (d.min == info.min && d.max == info.max && d.logScale == info.logScale) return format(d, v);
    return format(d, fromNormalised(d, toNormalised(info, v)));
}

std::optional<double> Plugin::textValue(const ParamInfo& info, std::string_view text) const {
    ParamInfo d = displayInfo(info);
    std::optional<double> r = parse(d, text);
    if (!r) return std::nullopt;
    // The reverse of valueText: 25 typed for that 0 to 100 display gives 0.25. Unreadable text has
    // already returned nothing, and a number in the parameter's own range is clamped to it.
    if (d.min == info.min && d.max == info.max && d.logScale == info.logScale)
        return clamp(info, *r);
    return fromNormalised(info, toNormalised(d, *r));
}

}  // namespace kit
