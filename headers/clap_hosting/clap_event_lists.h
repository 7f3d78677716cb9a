// CLAP event lists for the hosts' side of process and flush: a face derives
// from InputEvents or OutputEvents and writes only where its events live; the
// C records and their guard are here once.
#pragma once

#include "guarded.h"

#include <clap/events.h>

#include <cstdint>
#include <optional>

namespace kit::hosting {

class InputEvents {
  public:
    InputEvents() : clap_{this, guarded<&InputEvents::sizeCall>, guarded<&InputEvents::getCall>} {}
    virtual ~InputEvents() = default;
    // A copy is a list of its own: its record points at the copy.
    InputEvents(const InputEvents&) : InputEvents() {}
    InputEvents& operator=(const InputEvents&) { return *this; }
    const clap_input_events* clap() const { return &clap_; }

    virtual uint32_t size() const = 0;
    // The event at index, null past the end.
    virtual const clap_event_header* get(uint32_t index) const = 0;

  private:
    static uint32_t CLAP_ABI sizeCall(const clap_input_events* list) {
        return static_cast<const InputEvents*>(list->ctx)->size();
    }
    static const clap_event_header* CLAP_ABI getCall(const clap_input_events* list,
                                                     uint32_t index) {
        return static_cast<const InputEvents*>(list->ctx)->get(index);
    }
    clap_input_events clap_;
};

class OutputEvents {
  public:
    OutputEvents() : clap_{this, guarded<&OutputEvents::pushCall>} {}
    virtual ~OutputEvents() = default;
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;
    const clap_output_events* clap() const { return &clap_; }

  protected:
    // Takes the plug-in's event (null from a confused plug-in); false when
    // it is refused.
    virtual bool push(const clap_event_header* event) = 0;

  private:
    static bool CLAP_ABI pushCall(const clap_output_events* list, const clap_event_header* event) {
        return static_cast<OutputEvents*>(list->ctx)->push(event);
    }
    clap_output_events clap_;
};

// No events, or the one event given.
class OneEvent final : public InputEvents {
  public:
    explicit OneEvent(const clap_event_header* event = nullptr) : event_(event) {}
    uint32_t size() const override { return event_ ? 1 : 0; }
    const clap_event_header* get(uint32_t index) const override {
        return index < size() ? event_ : nullptr;
    }

  private:
    const clap_event_header* event_;
};

// A host's parameter value event for every note, port, channel and key.
inline clap_event_param_value paramValueEvent(uint32_t time, clap_id id, double value,
                                              void* cookie) {
    clap_event_param_value e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.cookie = cookie;
    e.note_id = e.port_index = e.channel = e.key = -1;
    e.value = value;
    return e;
}

// What a plug-in's output event means to a host that passes parameter edits
// on: a value or a gesture's begin or end of one parameter. Other events, and
// events of other spaces or too short, are none.
struct ParamEdit {
    enum class Kind { Value, Begin, End };
    Kind kind = Kind::Value;
    clap_id id = CLAP_INVALID_ID;
    double value = 0.0;  // a value's plain value
};

inline std::optional<ParamEdit> paramEditOf(const clap_event_header* e) {
    if (!e || e->space_id != CLAP_CORE_EVENT_SPACE_ID) return std::nullopt;
    if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value)) {
        const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
        return ParamEdit{ParamEdit::Kind::Value, v->param_id, v->value};
    }
    if ((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END) &&
        e->size >= sizeof(clap_event_param_gesture)) {
        const auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
        return ParamEdit{e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? ParamEdit::Kind::Begin
                                                                   : ParamEdit::Kind::End,
                         g->param_id, 0.0};
    }
    return std::nullopt;
}

}  // namespace kit::hosting
