// Parameter changes between the editor and the host: the editor's events
// leave through the ring; the host's values arrive through flush and process.
#include "kit/plugin/plugin.h"

#include <clap/events.h>

namespace kit {

void Plugin::flushToHost(const clap_output_events* out) {
    ParamEvent event;
    while (paramEventRing_.pop(event)) {
        if (!out) continue;
        if (event.kind == ParamEvent::Value) {
            clap_event_param_value v{};
            v.header = {sizeof v, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            v.param_id = event.id;
            v.cookie = nullptr;
            v.note_id = -1;
            v.port_index = -1;
            v.channel = -1;
            v.key = -1;
            v.value = event.value;
            out->try_push(out, &v.header);
        } else {
            clap_event_param_gesture g{};
            g.header = {
                sizeof g, 0, CLAP_CORE_EVENT_SPACE_ID,
                uint16_t(event.kind == ParamEvent::GestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                : CLAP_EVENT_PARAM_GESTURE_END),
                0};
            g.param_id = event.id;
            out->try_push(out, &g.header);
        }
    }
}

void Plugin::flush(const clap_input_events* in, const clap_output_events* out) {
    const uint32_t count = in ? in->size(in) : 0;
    uint32_t hostChanges = 0;
    for (uint32_t i = 0; i < count; ++i) hostChanges += applyHostParamEvent(in->get(in, i));
    countHostChanges(hostChanges);
    flushToHost(out);
}

// A modulation applies to the whole plug-in only when it targets no note,
// port, channel or key; a new value leaves the offset in place, since what
// is heard is the value plus the modulation.
bool Plugin::applyHostParamEvent(const clap_event_header* e) {
    if (!e || e->space_id != CLAP_CORE_EVENT_SPACE_ID) return false;
    if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value))
        return applyHostValue(*reinterpret_cast<const clap_event_param_value*>(e));
    if (e->type == CLAP_EVENT_PARAM_MOD && e->size >= sizeof(clap_event_param_mod)) {
        const auto* m = reinterpret_cast<const clap_event_param_mod*>(e);
        if (m->note_id == -1 && m->port_index == -1 && m->channel == -1 && m->key == -1)
            params_.setOffset(m->param_id, m->amount);
    } else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
        ++hostGestures_;
    } else if (e->type == CLAP_EVENT_PARAM_GESTURE_END && hostGestures_ > 0) {
        --hostGestures_;
    }
    return false;
}

}  // namespace kit
