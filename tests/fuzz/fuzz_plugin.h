// Fuzz support: one Dorv made through the clap_entry linked into the fuzz
// program, served by our host library's clap_host. Every input gets a fresh
// instance, so a finding replays from its input alone.
#pragma once

#include "fuzz_check.h"
#include "host/host.h"
#include "host/memory_stream.h"

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvfuzz {

class FuzzPlugin {
  public:
    FuzzPlugin();  // created and initialised, or fail()
    ~FuzzPlugin();
    FuzzPlugin(const FuzzPlugin&) = delete;
    FuzzPlugin& operator=(const FuzzPlugin&) = delete;

    const clap_plugin* plugin() const { return plugin_; }
    const clap_plugin_params& params() const { return *params_; }

    bool activate(double sampleRate, uint32_t maxFrames);
    void deactivate();
    // Audio-thread calls; the plug-in must be active.
    clap_process_status process(const clap_process& process);
    void reset();
    // Params flush from the main thread while not processing.
    void flush(const clap_input_events* in, const clap_output_events* out);

    // "clap.state" through streams that move at most `chunk` bytes a call;
    // the loading stream may fail or end early as `fault` says.
    std::string save(uint64_t chunk = UINT64_MAX);
    bool load(std::string_view text, uint64_t chunk = UINT64_MAX, kithost::StreamFault fault = {});

    std::optional<double> value(clap_id id) const;
    // Every parameter finite and inside its range; stepped ones whole.
    void checkValues() const;

  private:
    kithost::Host host_;
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* params_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    bool active_ = false;
};

}  // namespace dorvfuzz
