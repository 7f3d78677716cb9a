// Parameter changes between the editor and the host: the editor's events
// leave through the ring; the host's values arrive through flush and process.
#include "kit/plugin.h"

#include <clap/events.h>

namespace kit {

// Drains the ring in the order of pushing, so a gesture's begin, values and end reach the host in
// sequence. Each value is the one queued with its event, not the parameter's current one.
void Plugin::flushToHost(const clap_output_events* out) {
    ParamEvent event;
    while (paramEventRing_.pop(event)) {
        // With no output list the events are still popped and dropped; left waiting, they would
        // fill the ring.
        if (!out) continue;
        if (event.kind == ParamEvent::Value) {
            clap_event_param_value v{};
            v.header = {sizeof v, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            v.param_id = event.id;
            v.cookie = nullptr;
            // In CLAP -1 is the wildcard: the value holds for the whole parameter and not for one
            // note, port, channel or key.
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
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* e = in->get(in, i);
        // Type numbers have the meanings tested below only within the core event space.
        if (!e || e->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
        // The size is checked before the cast, since a shorter event would be read past its end.
        if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value))
            hostChanges += applyHostValue(*reinterpret_cast<const clap_event_param_value*>(e));
        else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                 e->type == CLAP_EVENT_PARAM_GESTURE_END)
            applyHostGesture(e);
    }
    countHostChanges(hostChanges);
    // Runs even when the host sent nothing, and after its values have been applied.
    flushToHost(out);
}

}  // namespace kit
