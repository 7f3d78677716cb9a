/*
 * Loads a VST3 module with dlopen and drives one plug-in instance through its C interfaces.
 * Module::open yields the factory, Plugin::create makes and initialises an instance from it, and
 * start must succeed before process is called; stop and the destructors undo these steps in
 * reverse. A Plugin keeps no hold on its Module, so it has to be destroyed first, while the
 * plug-in's code is still mapped. The audio overloads all end in one private process, which builds
 * the block description and keeps the output silence flags. State and parameter calls go straight
 * to the component and controller, with failures turned into empty results.
 */
#include "host/vst3_host.h"

#include "adapters/vst3/utf16.h"

#include <travesty/audio_processor.h>

#include <dlfcn.h>

#include <cstring>

namespace vst3host {

using kit::vst3::queryInterface;
using kit::vst3::release;
using kit::vst3::tableOf;

std::string utf8(const int16_t* text, size_t capacity) {
    return kit::vst3::toUtf8(text, capacity);
}

// ---- Module --------------------------------------------------------------------

std::unique_ptr<Module> Module::open(const std::string& path, std::string* error) {
    // RTLD_NOW makes unresolved functions fail here with a message instead of at their first call;
    // RTLD_LOCAL keeps the module's symbols from satisfying those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = dlerror();
        return nullptr;
    }
    using Entry = bool (*)(void*);
    using Factory = v3_plugin_factory** (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<Factory>(dlsym(handle, "GetPluginFactory"));
    // ModuleExit is only looked up here, not kept. Checking it now is what lets the later exit
    // paths and the destructor call the looked-up address without testing it.
    if (!entry || !getFactory || !dlsym(handle, "ModuleExit")) {
        *error = "missing VST3 entry points in " + path;
        dlclose(handle);
        return nullptr;
    }
    // The entry function gets the dlopen handle. If it reports failure, the file is closed without
    // ModuleExit, as the module never came up.
    if (!entry(handle)) {
        *error = "ModuleEntry failed";
        dlclose(handle);
        return nullptr;
    }
    v3_plugin_factory** factory = getFactory();
    if (!factory) {
        *error = "GetPluginFactory returned null";
        // From here on ModuleEntry has succeeded, so giving up needs ModuleExit before dlclose.
        reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"))();
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle, factory));
}

Module::Module(void* handle, v3_plugin_factory** factory) : handle_(handle), factory_(factory) {}

// The order matters: the factory's release runs code inside the module, so it comes before
// ModuleExit, and dlclose comes last because it can unmap that code.
Module::~Module() {
    release(factory_);
    reinterpret_cast<bool (*)()>(dlsym(handle_, "ModuleExit"))();
    dlclose(handle_);
}

int32_t Module::classCount() const {
    return table().v1.num_classes(factory_);
}

std::optional<v3_class_info> Module::classInfo(int32_t index) const {
    v3_class_info info{};
    if (table().v1.get_class_info(factory_, index, &info) != V3_OK) return std::nullopt;
    return info;
}

// Empty both when the factory does not offer the second interface and when it rejects the index.
// The queried reference is released before the result is checked, so neither outcome leaks it.
std::optional<v3_class_info_2> Module::classInfo2(int32_t index) const {
    auto f2 = queryInterface<v3_plugin_factory_2>(factory_, v3_plugin_factory_2_iid);
    if (!f2) return std::nullopt;
    v3_class_info_2 info{};
    const v3_result r = tableOf<v3_plugin_factory_cpp>(f2)->v2.get_class_info_2(f2, index, &info);
    release(f2);
    if (r != V3_OK) return std::nullopt;
    return info;
}

// Works like classInfo2, through the third factory interface, whose class info carries UTF-16
// text.
std::optional<v3_class_info_3> Module::classInfo3(int32_t index) const {
    auto f3 = queryInterface<v3_plugin_factory_3>(factory_, v3_plugin_factory_3_iid);
    if (!f3) return std::nullopt;
    v3_class_info_3 info{};
    const v3_result r =
        tableOf<v3_plugin_factory_cpp>(f3)->v3.get_class_info_utf16(f3, index, &info);
    release(f3);
    if (r != V3_OK) return std::nullopt;
    return info;
}

// ---- Plugin --------------------------------------------------------------------

std::unique_ptr<Plugin> Plugin::create(const Module& module, HostContext* context,
                                       ComponentHandler* handler, std::string* error) {
    auto info = module.classInfo(0);
    if (!info) {
        *error = "no class";
        return nullptr;
    }
    return create(module, info->class_id, context, handler, error);
}

std::unique_ptr<Plugin> Plugin::create(const Module& module, const v3_tuid classId,
                                       HostContext* context, ComponentHandler* handler,
                                       std::string* error) {
    std::unique_ptr<Plugin> p(new Plugin);
    void* obj = nullptr;
    if (module.table().v1.create_instance(module.factory(), classId, v3_component_iid, &obj) !=
            V3_OK ||
        !obj) {
        *error = "create_instance failed";
        return nullptr;
    }
    p->component_ = static_cast<v3_component**>(obj);
    // Initialise through IPluginBase, as hosts do.
    auto* base = tableOf<v3_component_cpp>(p->component_);
    // The context may be null, in which case the plug-in is initialised without a host.
    if (base->base.initialize(p->component_, context ? context->asInterface() : nullptr) != V3_OK) {
        *error = "initialize failed";
        release(p->component_);
        // Cleared so that the destructor of p does not call terminate on a component that was
        // never initialised, or release it a second time.
        p->component_ = nullptr;
        return nullptr;
    }
    p->processor_ = queryInterface<v3_audio_processor>(p->component_, v3_audio_processor_iid);
    // The controller is asked for on the component itself, so a plug-in that keeps its controller
    // in a separate class is turned down here.
    p->controller_ = queryInterface<v3_edit_controller>(p->component_, v3_edit_controller_iid);
    if (!p->processor_ || !p->controller_) {
        *error = "no processor or controller";
        // The component is initialised by now, so p's destructor terminates and releases it on
        // this path.
        return nullptr;
    }
    if (handler) p->ctrl().set_component_handler(p->controller_, handler->asInterface());
    return p;
}

// Stops audio first and takes the handler away while the controller is still held. The component
// is terminated only after the other two interfaces have been released, and its own reference goes
// last. On a half-built instance the flags are false, so stop makes no calls through null
// pointers.
Plugin::~Plugin() {
    stop();
    if (controller_) ctrl().set_component_handler(controller_, nullptr);
    release(controller_);
    release(processor_);
    if (component_) {
        tableOf<v3_component_cpp>(component_)->base.terminate(component_);
        release(component_);
    }
}

const v3_component& Plugin::comp() const {
    return tableOf<v3_component_cpp>(component_)->comp;
}
const v3_audio_processor& Plugin::proc() const {
    return tableOf<v3_audio_processor_cpp>(processor_)->proc;
}
const v3_edit_controller& Plugin::ctrl() const {
    return tableOf<v3_edit_controller_cpp>(controller_)->ctrl;
}

// Setup comes before activation because VST3 allows setup_processing only while the component is
// inactive. A false return may leave the component active: active_ is set as soon as set_active
// succeeds, so that stop can undo it even when set_processing is refused.
bool Plugin::start(double sampleRate, int32_t maxBlock, int32_t mode, int32_t sampleSize) {
    v3_process_setup setup{mode, sampleSize, maxBlock, sampleRate};
    if (proc().setup_processing(processor_, &setup) != V3_OK) return false;
    if (comp().set_active(component_, 1) != V3_OK) return false;
    active_ = true;
    processing_ = proc().set_processing(processor_, 1) == V3_OK;
    return processing_;
}

// Undoes just the steps that start recorded, so it may be called twice or without a start.
void Plugin::stop() {
    if (processing_) proc().set_processing(processor_, 0);
    processing_ = false;
    if (active_) comp().set_active(component_, 0);
    active_ = false;
}

v3_result Plugin::process(std::span<float* const> in, std::span<float* const> out, int32_t frames,
                          ParamChanges* changes, v3_process_context* context) {
    v3_audio_bus_buffers inBus{};
    inBus.num_channels = int32_t(in.size());
    // The cast only satisfies the C struct, which has no const form; the pointer array itself is
    // not changed here.
    inBus.channel_buffers_32 = const_cast<float**>(in.data());
    v3_audio_bus_buffers outBus{};
    outBus.num_channels = int32_t(out.size());
    outBus.channel_buffers_32 = const_cast<float**>(out.data());
    // An empty span means no bus at all, not a bus with zero channels, which is how an instrument
    // without input is driven.
    return process(inBus, outBus, !in.empty(), !out.empty(), V3_SAMPLE_32, frames, changes,
                   context);
}

v3_result Plugin::process(std::span<double* const> in, std::span<double* const> out, int32_t frames,
                          ParamChanges* changes, v3_process_context* context) {
    v3_audio_bus_buffers inBus{};
    inBus.num_channels = int32_t(in.size());
    inBus.channel_buffers_64 = const_cast<double**>(in.data());
    v3_audio_bus_buffers outBus{};
    outBus.num_channels = int32_t(out.size());
    outBus.channel_buffers_64 = const_cast<double**>(out.data());
    return process(inBus, outBus, !in.empty(), !out.empty(), V3_SAMPLE_64, frames, changes,
                   context);
}

// Both sample widths meet here; sampleSize tells the plug-in which of the bus's buffer pointers to
// read, so it must match the pointer the caller filled in and the size given to start.
v3_result Plugin::process(v3_audio_bus_buffers& inBus, v3_audio_bus_buffers& outBus, bool hasIn,
                          bool hasOut, int32_t sampleSize, int32_t frames, ParamChanges* changes,
                          v3_process_context* context) {
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = sampleSize;
    data.nframes = frames;
    data.num_input_buses = hasIn ? 1 : 0;
    data.num_output_buses = hasOut ? 1 : 0;
    data.inputs = hasIn ? &inBus : nullptr;
    data.outputs = hasOut ? &outBus : nullptr;
    data.input_params = changes ? changes->asInterface() : nullptr;
    data.ctx = context;
    // All bits start set, so a plug-in that never writes the flags appears to claim silence on
    // every channel, and a test that feeds it sound can notice.
    outBus.channel_silence_bitset = ~uint64_t(0);  // the plug-in must say
    const v3_result r = proc().process(processor_, &data);
    // Stored whatever the result. Without an output bus the plug-in never sees outBus, and the
    // value stays all ones.
    outputSilence_ = outBus.channel_silence_bitset;
    return r;
}

// The length of inL sets the block size, so inR must be at least as long, and neither may exceed
// the maxBlock passed to start. The outputs are resized to match: 480 samples in give 480 out.
v3_result Plugin::processStereo(const std::vector<float>& inL, const std::vector<float>& inR,
                                std::vector<float>& outL, std::vector<float>& outR,
                                ParamChanges* changes, v3_process_context* context) {
    outL.resize(inL.size());
    outR.resize(inR.size());
    float* in[] = {const_cast<float*>(inL.data()), const_cast<float*>(inR.data())};
    float* out[] = {outL.data(), outR.data()};
    return process(in, out, int32_t(inL.size()), changes, context);
}

// An empty vector means either that get_state failed or that the plug-in wrote nothing. The bytes
// are copied out before Owned lets go of the stream.
std::vector<uint8_t> Plugin::saveState() const {
    Owned<MemoryStream> stream(new MemoryStream);
    if (comp().get_state(component_, stream->asInterface()) != V3_OK) return {};
    return stream->bytes();
}

// The same bytes go to the component and then to the controller, as VST3 hosts do to bring the two
// into step. A small maxChunk tests short reads: 10 bytes with a limit of 3 arrive as 3, 3, 3 and
// 1. Only the component's result is returned.
v3_result Plugin::loadState(const std::vector<uint8_t>& bytes, int32_t maxChunk) {
    Owned<MemoryStream> stream(new MemoryStream(bytes, maxChunk));
    const v3_result r = comp().set_state(component_, stream->asInterface());
    // set_state has moved the position, so without this the controller would start reading where
    // the component stopped.
    stream->rewind();
    ctrl().set_component_state(controller_, stream->asInterface());
    return r;
}

int32_t Plugin::paramCount() const {
    return ctrl().get_parameter_count(controller_);
}

std::optional<v3_param_info> Plugin::paramInfo(int32_t index) const {
    v3_param_info info{};
    if (ctrl().get_parameter_info(controller_, index, &info) != V3_OK) return std::nullopt;
    return info;
}

// Ids need not equal indices, so this asks for the parameters one by one until an id matches.
std::optional<v3_param_info> Plugin::paramInfoById(uint32_t id) const {
    for (int32_t i = 0; i < paramCount(); ++i)
        if (auto info = paramInfo(i); info && info->param_id == id) return info;
    return std::nullopt;
}

double Plugin::value(uint32_t id) const {
    return ctrl().get_parameter_normalised(controller_, id);
}

std::optional<std::string> Plugin::text(uint32_t id, double normalised) const {
    v3_str_128 out{};
    if (ctrl().get_parameter_string_for_value(controller_, id, normalised, out) != V3_OK)
        return std::nullopt;
    // Both text conversions use the fixed 128-unit buffer of v3_str_128, counted in UTF-16 units.
    return utf8(out, 128);
}

std::optional<double> Plugin::fromText(uint32_t id, const std::string& text) const {
    v3_str_128 in{};
    kit::vst3::toUtf16(text, in, 128);
    double out = 0.0;
    if (ctrl().get_parameter_value_for_string(controller_, id, in, &out) != V3_OK)
        return std::nullopt;
    return out;
}

}  // namespace vst3host
