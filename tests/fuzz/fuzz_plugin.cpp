/*
 * Drives one CLAP plug-in through its life for the fuzz targets, turning a refusal during set-up
 * into fail(). The constructor takes the shared factory, creates and initialises the instance and
 * fetches its params and state extensions, which the later calls rely on. active_ is true only
 * between a successful activate() and the matching deactivate(), and decides how flush() runs.
 * Processing calls are wrapped in an AudioThreadScope on the host, as CLAP places them on the
 * audio thread.
 */
#include "fuzz_plugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cmath>

namespace dorvfuzz {
namespace {

// The function-local static runs clap_entry.init once per process, on first use; later instances
// reuse the same factory.
const clap_plugin_factory* factory() {
    static const clap_plugin_factory* made = [] {
        check(clap_entry.init(""), "clap_entry init refused");
        return static_cast<const clap_plugin_factory*>(
            clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    }();
    return made;
}

}  // namespace

FuzzPlugin::FuzzPlugin() {
    const clap_plugin_factory* f = factory();
    check(f != nullptr, "no plug-in factory");
    plugin_ = f->create_plugin(f, host_.clap(), "io.tvq.dorv");
    check(plugin_ != nullptr, "create_plugin failed");
    check(plugin_->init(plugin_), "init failed");
    params_ =
        static_cast<const clap_plugin_params*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    check(params_ && state_, "params or state extension missing");
}

// deactivate() comes first, since CLAP wants a plug-in inactive before destroy.
FuzzPlugin::~FuzzPlugin() {
    deactivate();
    plugin_->destroy(plugin_);
}

bool FuzzPlugin::activate(double sampleRate, uint32_t maxFrames) {
    // CLAP activates only an inactive plug-in, so a running one is stopped first; a second call
    // can thus change the rate or block size.
    deactivate();
    if (!plugin_->activate(plugin_, sampleRate, 1, maxFrames)) return false;
    kithost::Host::AudioThreadScope audio(host_);
    active_ = plugin_->start_processing(plugin_);
    if (!active_) plugin_->deactivate(plugin_);
    return active_;
}

void FuzzPlugin::deactivate() {
    if (!active_) return;
    {
        // The inner braces end the audio-thread scope before plugin_->deactivate, which CLAP
        // places on the main thread.
        kithost::Host::AudioThreadScope audio(host_);
        plugin_->stop_processing(plugin_);
    }
    plugin_->deactivate(plugin_);
    active_ = false;
}

clap_process_status FuzzPlugin::process(const clap_process& process) {
    kithost::Host::AudioThreadScope audio(host_);
    return plugin_->process(plugin_, &process);
}

void FuzzPlugin::reset() {
    kithost::Host::AudioThreadScope audio(host_);
    plugin_->reset(plugin_);
}

void FuzzPlugin::flush(const clap_input_events* in, const clap_output_events* out) {
    if (!active_) {
        params_->flush(plugin_, in, out);
        return;
    }
    // An active plug-in is flushed on the audio thread, between processing runs.
    kithost::Host::AudioThreadScope audio(host_);
    plugin_->stop_processing(plugin_);
    params_->flush(plugin_, in, out);
    plugin_->start_processing(plugin_);
}

std::string FuzzPlugin::save(uint64_t chunk) {
    kithost::MemoryOutStream stream(chunk);
    check(state_->save(plugin_, stream.clap()), "state save failed");
    return stream.text();
}

bool FuzzPlugin::load(std::string_view text, uint64_t chunk, kithost::StreamFault fault) {
    kithost::MemoryInStream stream(text, chunk);
    stream.setFault(fault);
    return state_->load(plugin_, stream.clap());
}

std::optional<double> FuzzPlugin::value(clap_id id) const {
    double v = 0;
    if (!params_->get_value(plugin_, id, &v)) return std::nullopt;
    return v;
}

void FuzzPlugin::checkValues() const {
    const uint32_t count = params_->count(plugin_);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info info{};
        check(params_->get_info(plugin_, i, &info), "get_info failed");
        // get_info takes an index but get_value takes the id it reports, and the two need not be
        // equal.
        std::optional<double> v = value(info.id);
        check(v.has_value(), "get_value failed");
        check(std::isfinite(*v), "parameter value not finite");
        check(*v >= info.min_value && *v <= info.max_value, "parameter value outside its range");
        // Stepped parameters hold whole numbers: 2.0 passes, while 2.5 rounds to 3 and fails.
        if (info.flags & CLAP_PARAM_IS_STEPPED)
            check(*v == std::round(*v), "stepped parameter value not whole");
    }
}

}  // namespace dorvfuzz
