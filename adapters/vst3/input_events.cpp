/*
 * Turns the host's parameter queues into one time-ordered CLAP event list. Events stay where they
 * were appended and a separate index list is sorted, so add writes both and get reads through the
 * indices. A block starts with clear, then add for values that go first, then fill, which appends
 * and sorts.
 */
#include "adapters/vst3/input_events.h"

#include "adapters/vst3/com.h"

#include <algorithm>

namespace kit::vst3 {

InputEvents::InputEvents() {
    events_.reserve(kCapacity);
    order_.reserve(kCapacity);
}

void InputEvents::clear() {
    events_.clear();
    order_.clear();
}

void InputEvents::fill(v3_param_changes** changes, const ParamMap& params, uint32_t frames) {
    if (!changes) return;
    const auto* table = tableOf<v3_param_changes_cpp>(changes);
    const int32_t queues = table->changes.get_param_count(changes);
    // With 512 frames an offset of 600 becomes 511 and -3 becomes 0; with no frames, offsets all
    // become 0.
    const int32_t last = frames > 0 ? int32_t(frames - 1) : 0;
    for (int32_t q = 0; q < queues; ++q) {
        v3_param_value_queue** queue = table->changes.get_param_data(changes, q);
        if (!queue) continue;
        const auto* queueTable = tableOf<v3_param_value_queue_cpp>(queue);
        const clap_param_info* info = params.find(queueTable->queue.get_param_id(queue));
        if (!info) continue;
        const int32_t points = queueTable->queue.get_point_count(queue);
        for (int32_t p = 0; p < points && events_.size() < kCapacity; ++p) {
            int32_t offset = 0;
            double value = 0.0;
            if (queueTable->queue.get_point(queue, p, &offset, &value) != V3_OK) continue;
            add(*info, params.toPlain(*info, value), uint32_t(std::clamp(offset, 0, last)));
        }
    }
    // Equal times keep the host's order; std::sort does not allocate.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        // std::sort is not stable, so equal times are told apart by index, which is the order of
        // arrival.
        const uint32_t ta = events_[a].header.time, tb = events_[b].header.time;
        return ta != tb ? ta < tb : a < b;
    });
}

void InputEvents::add(const clap_param_info& info, double plain, uint32_t time) {
    if (events_.size() >= kCapacity) return;
    const clap_event_param_value e = hosting::paramValueEvent(time, info.id, plain, info.cookie);
    order_.push_back(uint32_t(events_.size()));
    events_.push_back(e);
}

const clap_event_header* InputEvents::get(uint32_t index) const {
    if (index >= order_.size()) return nullptr;
    // Points into events_, so it is valid only until the next clear.
    return &events_[order_[index]].header;
}

}  // namespace kit::vst3
