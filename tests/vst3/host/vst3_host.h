// The test host's view of a VST3 module: the shared object with its entry
// points and factory, and one plug-in instance with the interfaces a host
// uses (component, audio processor, edit controller), driven the way hosts
// drive them.
#pragma once

#include "host/host_objects.h"

#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vst3host {

class Module {
  public:
    // Null, with a line in *error, when the file or an entry point is missing.
    static std::unique_ptr<Module> open(const std::string& path, std::string* error);
    ~Module();  // releases the factory, calls ModuleExit and closes the file
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void* handle() const { return handle_; }
    v3_plugin_factory** factory() const { return factory_; }
    const v3_plugin_factory_cpp& table() const {
        return *kit::vst3::tableOf<v3_plugin_factory_cpp>(factory_);
    }
    int32_t classCount() const;
    std::optional<v3_class_info> classInfo(int32_t index) const;
    std::optional<v3_class_info_2> classInfo2(int32_t index) const;
    std::optional<v3_class_info_3> classInfo3(int32_t index) const;

  private:
    Module(void* handle, v3_plugin_factory** factory);
    void* handle_;
    v3_plugin_factory** factory_;
};

// One instance, initialised with a HostContext and given a ComponentHandler.
class Plugin {
  public:
    static std::unique_ptr<Plugin> create(const Module& module, const v3_tuid classId,
                                          HostContext* context, ComponentHandler* handler,
                                          std::string* error);
    // The first class of the module.
    static std::unique_ptr<Plugin> create(const Module& module, HostContext* context,
                                          ComponentHandler* handler, std::string* error);
    ~Plugin();  // deactivates, terminates and releases everything
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    v3_component** component() const { return component_; }
    v3_audio_processor** processor() const { return processor_; }
    v3_edit_controller** controller() const { return controller_; }
    const v3_component& comp() const;
    const v3_audio_processor& proc() const;
    const v3_edit_controller& ctrl() const;

    // setup_processing, set_active(true), set_processing(true).
    bool start(double sampleRate = 48000.0, int32_t maxBlock = 1024,
               int32_t mode = 0 /* V3_REALTIME */, int32_t sampleSize = 0 /* V3_SAMPLE_32 */);
    // set_processing(false), set_active(false).
    void stop();
    // One block on the first bus pair; `in` and `out` hold one pointer per channel.
    v3_result process(std::span<float* const> in, std::span<float* const> out, int32_t frames,
                      ParamChanges* changes = nullptr, v3_process_context* context = nullptr);
    // The same with 64-bit samples (after start with V3_SAMPLE_64).
    v3_result process(std::span<double* const> in, std::span<double* const> out, int32_t frames,
                      ParamChanges* changes = nullptr, v3_process_context* context = nullptr);
    // The output bus's channel_silence_bitset after the last process call.
    uint64_t outputSilence() const { return outputSilence_; }
    // Stereo convenience: processes `in` (two channels) into `out`.
    v3_result processStereo(const std::vector<float>& inL, const std::vector<float>& inR,
                            std::vector<float>& outL, std::vector<float>& outR,
                            ParamChanges* changes = nullptr, v3_process_context* context = nullptr);

    std::vector<uint8_t> saveState() const;
    v3_result loadState(const std::vector<uint8_t>& bytes, int32_t maxChunk = INT32_MAX);

    int32_t paramCount() const;
    std::optional<v3_param_info> paramInfo(int32_t index) const;
    std::optional<v3_param_info> paramInfoById(uint32_t id) const;
    double value(uint32_t id) const;  // normalised
    std::optional<std::string> text(uint32_t id, double normalised) const;
    std::optional<double> fromText(uint32_t id, const std::string& text) const;

  private:
    Plugin() = default;
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    v3_result process(v3_audio_bus_buffers& inBus, v3_audio_bus_buffers& outBus, bool hasIn,
                      bool hasOut, int32_t sampleSize, int32_t frames, ParamChanges* changes,
                      v3_process_context* context);
    bool active_ = false;
    bool processing_ = false;
    uint64_t outputSilence_ = 0;
};

// "io.tvq.dorv"'s documented class id.
inline constexpr v3_tuid kDorvClassId = {0xA0, 0x0A, 0xE0, 0xBC, 0xA3, 0xDB, 0x2B, 0x35,
                                         0x8D, 0x2D, 0x3F, 0x6D, 0x2A, 0x2F, 0x74, 0xC1};

std::string utf8(const int16_t* text, size_t capacity);

}  // namespace vst3host
