// The adapter probe (probe_plugin.cpp) opened through our VST3 host, with
// its log and a host whose context offers a run loop.
#pragma once

#include "host/vst3_host.h"
#include "vst3/probe_log.h"

#include <clap/ext/params.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

namespace vst3test {

using vst3host::ComponentHandler;
using vst3host::HandlerCall;
using vst3host::HostContext;
using vst3host::Module;
using vst3host::Owned;
using vst3host::ParamChanges;
using vst3host::Plugin;
using vst3host::RunLoop;

struct Probe {
    std::unique_ptr<Module> module;
    vst3probe::Log* log = nullptr;
    Owned<RunLoop> loop{new RunLoop};
    Owned<HostContext> context{new HostContext(loop.object)};
    Owned<ComponentHandler> handler{new ComponentHandler};
    std::unique_ptr<Plugin> plugin;
    std::thread::id mainThread = std::this_thread::get_id();

    Probe() {
        std::string error;
        module = Module::open(PROBE_VST3_PATH, &error);
        if (!module) {
            ADD_FAILURE() << error;
            return;
        }
        auto logOf =
            reinterpret_cast<vst3probe::Log* (*)()>(dlsym(module->handle(), "vst3probe_log"));
        log = logOf();
        plugin = Plugin::create(*module, context.object, handler.object, &error);
        if (!plugin) ADD_FAILURE() << error;
    }
    ~Probe() { plugin.reset(); }
    // A fresh instance, for settings the plug-in reads when it starts.
    void recreate() {
        plugin.reset();
        std::string error;
        plugin = Plugin::create(*module, context.object, handler.object, &error);
        if (!plugin) ADD_FAILURE() << error;
    }
    Plugin* operator->() const { return plugin.get(); }
    explicit operator bool() const { return plugin != nullptr; }

    // The host record the adapter gave the plug-in, and one of its extensions.
    const clap_host* clapHost() const { return log->host; }
    template <class T>
    const T* hostExtension(const char* id) const {
        return static_cast<const T*>(clapHost()->get_extension(clapHost(), id));
    }

    // One block of silence through process, on a thread of its own as a
    // host's audio thread would run it.
    v3_result processOnAudioThread(ParamChanges* changes = nullptr, int32_t frames = 64) {
        v3_result result = V3_FALSE;
        std::thread audio([&] {
            std::vector<float> in(size_t(frames), 0.0f), outL, outR;
            result = plugin->processStereo(in, in, outL, outR, changes);
        });
        audio.join();
        return result;
    }
    // A value query, as hosts make often; on the main thread the adapter
    // delivers what waits there.
    void queryValue() { plugin->value(vst3probe::kGain); }

    std::vector<std::string> calls() const {
        std::lock_guard lock(log->mutex);
        return log->calls;
    }
    std::vector<vst3probe::Event> events() const {
        std::lock_guard lock(log->mutex);
        return log->events;
    }
};

}  // namespace vst3test
