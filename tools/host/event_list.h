// The event lists a host hands to process() and params flush().
//
// InputEventList delivers events exactly in the order they were added; call
// sortByTime() for a well-ordered list, or leave it unsorted to see how a
// plug-in copes with a hostile host. OutputEventList keeps what the plug-in
// pushes and can refuse pushes on purpose.
#pragma once

#include "clap_event_lists.h"

#include "host/event_store.h"

#include <clap/events.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kithost {

class InputEventList final : public kit::hosting::InputEvents {
  public:
    InputEventList() = default;
    InputEventList(const InputEventList& other);
    InputEventList& operator=(const InputEventList& other);

    // Any event; header->size bytes are copied.
    void add(const clap_event_header* event) { store_.add(event); }
    template <class Event>
    void add(const Event& event) {
        add(&event.header);
    }
    // An event of any space and type: `header` followed by `payload`. A zero
    // header.size is filled in; any other value is delivered as given.
    void addRaw(clap_event_header header, std::span<const std::byte> payload = {});

    void paramValue(uint32_t time, clap_id paramId, double value, void* cookie = nullptr);
    void paramMod(uint32_t time, clap_id paramId, double amount, void* cookie = nullptr);
    void gestureBegin(uint32_t time, clap_id paramId);
    void gestureEnd(uint32_t time, clap_id paramId);
    void noteOn(uint32_t time, int16_t key, double velocity = 1.0, int16_t channel = 0,
                int16_t port = 0, int32_t noteId = -1);
    void noteOff(uint32_t time, int16_t key, double velocity = 0.0, int16_t channel = 0,
                 int16_t port = 0, int32_t noteId = -1);
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0);
    // A transport event; its header time is set to `time`.
    void transport(uint32_t time, const clap_event_transport& transport);

    uint32_t size() const override { return store_.size(); }
    bool empty() const { return store_.empty(); }
    const clap_event_header* get(uint32_t index) const override { return store_.get(index); }
    void clear() { store_.clear(); }
    void sortByTime() { store_.sortByTime(); }

  private:
    EventStore store_;
};

class OutputEventList final : public kit::hosting::OutputEvents {
  public:
    void acceptAll() { refuseEvery_ = 0; }
    void refuseAll() { refuseEvery_ = 1; }
    // Refuses the n-th, 2n-th, ... push attempt, counted since the last clear().
    void refuseEvery(uint32_t n) { refuseEvery_ = n; }

    uint32_t size() const { return store_.size(); }
    bool empty() const { return store_.empty(); }
    const clap_event_header* get(uint32_t index) const { return store_.get(index); }
    uint32_t attempts() const { return attempts_; }
    uint32_t refusals() const { return refusals_; }
    // Forgets the events and the push counts; the refusal setting stays.
    void clear();
    // Makes room for `events` core events, so pushing that many allocates nothing.
    void reserve(uint32_t events) { store_.reserve(events, sizeof(clap_event_param_value)); }

    // Core-space events of `type`, copied into `Event` records in push order.
    template <class Event>
    std::vector<Event> eventsOf(uint16_t type) const {
        std::vector<Event> found;
        for (uint32_t i = 0; i < size(); ++i) {
            const clap_event_header* e = get(i);
            if (e->space_id != CLAP_CORE_EVENT_SPACE_ID || e->type != type) continue;
            Event copy{};
            std::memcpy(&copy, e, e->size < sizeof(Event) ? e->size : sizeof(Event));
            found.push_back(copy);
        }
        return found;
    }
    std::vector<clap_event_param_value> paramValues() const;
    std::vector<clap_event_param_gesture> gestureBegins() const;
    std::vector<clap_event_param_gesture> gestureEnds() const;
    std::vector<clap_event_note> noteEnds() const;
    std::vector<clap_event_midi> midis() const;

  private:
    bool push(const clap_event_header* event) override;

    EventStore store_;
    uint32_t refuseEvery_ = 0;
    uint32_t attempts_ = 0;
    uint32_t refusals_ = 0;
};

}  // namespace kithost
