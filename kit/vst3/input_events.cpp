/*
 * Turns a block's VST3 parameter queues into a CLAP event list in time order. fill converts the
 * points and appends them through add, then sorts order_, a list of indices, while events_ stays
 * as it was; the plug-in reads through list_, whose callbacks go by order_. fill does not empty
 * the list, so clear has to come before each new block.
 */
#include "kit/vst3/input_events.h"

#include "guarded.h"
#include "kit/vst3/com.h"

#include <algorithm>

namespace kit::vst3 {

InputEvents::InputEvents() {
    // Reserved up front and capped at kCapacity in add, so adding events later does not allocate.
    events_.reserve(kCapacity);
    order_.reserve(kCapacity);
    // The list points back at this object, which must therefore stay in place while the list is in
    // use.
    list_.ctx = this;
    list_.size = kit::guarded<sizeOf>;
    list_.get = kit::guarded<get>;
}

void InputEvents::clear() {
    events_.clear();
    order_.clear();
}

void InputEvents::fill(v3_param_changes** changes, const ParamMap& params, uint32_t frames) {
    if (!changes) return;
    const auto* table = tableOf<v3_param_changes_cpp>(changes);
    const int32_t queues = table->changes.get_param_count(changes);
    // With 64 frames an offset of 64 becomes 63 and -1 becomes 0; with no frames all points land
    // on 0.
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
        // Events added with times 10, 0, 10 give the order 1, 0, 2.
        const uint32_t ta = events_[a].header.time, tb = events_[b].header.time;
        return ta != tb ? ta < tb : a < b;
    });
}

void InputEvents::add(const clap_param_info& info, double plain, uint32_t time) {
    if (events_.size() >= kCapacity) return;
    clap_event_param_value e{};
    e.header.size = sizeof e;
    e.header.time = time;
    e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    e.header.type = CLAP_EVENT_PARAM_VALUE;
    e.header.flags = 0;
    e.param_id = info.id;
    e.cookie = info.cookie;
    // In CLAP, -1 is the wildcard: the value is for the whole parameter, not one note.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = plain;
    order_.push_back(uint32_t(events_.size()));
    events_.push_back(e);
}

uint32_t CLAP_ABI InputEvents::sizeOf(const clap_input_events* list) {
    return static_cast<const InputEvents*>(list->ctx)->size();
}

const clap_event_header* CLAP_ABI InputEvents::get(const clap_input_events* list, uint32_t index) {
    const auto* self = static_cast<const InputEvents*>(list->ctx);
    if (index >= self->order_.size()) return nullptr;
    return &self->events_[self->order_[index]].header;
}

}  // namespace kit::vst3
