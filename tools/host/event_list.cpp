/*
 * Builds CLAP events as plain records for a plug-in to read, and collects the ones it sends back.
 * The typed methods fill in a record with its header and pass it to add(), which puts its bytes in
 * the list's store; addRaw() assembles the bytes itself so that a header can disagree with its
 * payload. On the way back, push() counts the attempt, decides whether to refuse it and stores
 * what it accepts. The typed getters then pick copies out of that store by event type.
 */
#include "host/event_list.h"

#include <vector>

namespace kithost {
namespace {

// The size must be that of the whole event, not of the header, because readers and the store go by
// it. Flags start at 0.
clap_event_header header(uint32_t size, uint32_t time, uint16_t type) {
    return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

clap_event_note note(uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel,
                     int16_t port, int32_t noteId) {
    clap_event_note e{};
    e.header = header(sizeof(e), time, type);
    e.note_id = noteId;
    e.port_index = port;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    return e;
}

}  // namespace

// The base class is default-constructed, not copied; the stored events are all that moves over.
InputEventList::InputEventList(const InputEventList& other) : InputEventList() {
    store_ = other.store_;
}

InputEventList& InputEventList::operator=(const InputEventList& other) {
    store_ = other.store_;
    return *this;
}

// The buffer is sized by the real payload, whatever header.size claims. With a 4-byte payload and
// size 0, the 16-byte header gets size 20; a size of 99 would stay 99.
void InputEventList::addRaw(clap_event_header header, std::span<const std::byte> payload) {
    if (header.size == 0) header.size = static_cast<uint32_t>(sizeof(header) + payload.size());
    std::vector<std::byte> bytes(sizeof(header) + payload.size());
    std::memcpy(bytes.data(), &header, sizeof(header));
    // An empty span may have a null data pointer, which memcpy must not be given.
    if (!payload.empty())
        std::memcpy(bytes.data() + sizeof(header), payload.data(), payload.size());
    store_.add(bytes);
}

void InputEventList::paramValue(uint32_t time, clap_id paramId, double value, void* cookie) {
    add(kit::hosting::paramValueEvent(time, paramId, value, cookie));
}

void InputEventList::paramMod(uint32_t time, clap_id paramId, double amount, void* cookie) {
    clap_event_param_mod e{};
    e.header = header(sizeof(e), time, CLAP_EVENT_PARAM_MOD);
    e.param_id = paramId;
    e.cookie = cookie;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the modulation applies to
    // the parameter as a whole.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.amount = amount;
    add(e);
}

void InputEventList::gestureBegin(uint32_t time, clap_id paramId) {
    clap_event_param_gesture e{header(sizeof(e), time, CLAP_EVENT_PARAM_GESTURE_BEGIN), paramId};
    add(e);
}

void InputEventList::gestureEnd(uint32_t time, clap_id paramId) {
    clap_event_param_gesture e{header(sizeof(e), time, CLAP_EVENT_PARAM_GESTURE_END), paramId};
    add(e);
}

void InputEventList::noteOn(uint32_t time, int16_t key, double velocity, int16_t channel,
                            int16_t port, int32_t noteId) {
    add(note(CLAP_EVENT_NOTE_ON, time, key, velocity, channel, port, noteId));
}

void InputEventList::noteOff(uint32_t time, int16_t key, double velocity, int16_t channel,
                             int16_t port, int32_t noteId) {
    add(note(CLAP_EVENT_NOTE_OFF, time, key, velocity, channel, port, noteId));
}

void InputEventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2,
                          uint16_t port) {
    clap_event_midi e{};
    e.header = header(sizeof(e), time, CLAP_EVENT_MIDI);
    e.port_index = port;
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    add(e);
}

void InputEventList::transport(uint32_t time, const clap_event_transport& transport) {
    clap_event_transport e = transport;
    // Replaces the caller's size, space and type along with the time, so a partly filled header
    // will do. The flags are then taken from the caller again.
    e.header = header(sizeof(e), time, CLAP_EVENT_TRANSPORT);
    e.header.flags = transport.header.flags;
    add(e);
}

void OutputEventList::clear() {
    store_.clear();
    attempts_ = 0;
    refusals_ = 0;
}

bool OutputEventList::push(const clap_event_header* event) {
    // Counted before the decision, so the numbering starts at 1 and refused attempts count too:
    // with refuseEvery_ at 3, attempts 3 and 6 are refused, and with 1, all are. The test for 0
    // keeps the modulo from dividing by zero.
    ++attempts_;
    // A null event or one too small to hold a header is refused under any setting and adds to the
    // refusals.
    const bool refused = !event || event->size < sizeof(clap_event_header) ||
                         (refuseEvery_ != 0 && attempts_ % refuseEvery_ == 0);
    if (refused) {
        ++refusals_;
        return false;
    }
    store_.add(event);
    return true;
}

std::vector<clap_event_param_value> OutputEventList::paramValues() const {
    return eventsOf<clap_event_param_value>(CLAP_EVENT_PARAM_VALUE);
}

std::vector<clap_event_param_gesture> OutputEventList::gestureBegins() const {
    return eventsOf<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_BEGIN);
}

std::vector<clap_event_param_gesture> OutputEventList::gestureEnds() const {
    return eventsOf<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_END);
}

std::vector<clap_event_note> OutputEventList::noteEnds() const {
    return eventsOf<clap_event_note>(CLAP_EVENT_NOTE_END);
}

std::vector<clap_event_midi> OutputEventList::midis() const {
    return eventsOf<clap_event_midi>(CLAP_EVENT_MIDI);
}

}  // namespace kithost
