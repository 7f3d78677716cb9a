// The host's parameter changes of one process call as a CLAP input event
// list: one param value event per point, at its sample offset, time-ordered.
// Storage is reserved up front, so filling it on the audio thread does not
// allocate; points beyond the capacity are dropped.
#pragma once

#include "adapters/vst3/param_map.h"

#include "clap_event_lists.h"

#include <clap/events.h>
#include <travesty/audio_processor.h>

#include <cstdint>
#include <vector>

namespace kit::vst3 {

class InputEvents final : public hosting::InputEvents {
  public:
    static constexpr size_t kCapacity = 8192;

    InputEvents();

    // Adds the points in `changes` behind the events already there and sorts
    // the list by time. Offsets are limited to the block (0 .. frames - 1);
    // points of unknown parameters are skipped.
    void fill(v3_param_changes** changes, const ParamMap& params, uint32_t frames);
    // Adds one value at `time`, as the last event (the list is sorted only by fill).
    void add(const clap_param_info& info, double plain, uint32_t time = 0);
    void clear();

    const clap_input_events* list() const { return clap(); }
    uint32_t size() const override { return uint32_t(order_.size()); }
    const clap_event_header* get(uint32_t index) const override;

  private:
    std::vector<clap_event_param_value> events_;
    std::vector<uint32_t> order_;  // indices into events_, sorted by time
};

}  // namespace kit::vst3
