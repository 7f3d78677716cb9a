/*
 * Exercises the event lists a host exchanges with a plug-in, largely through their C records,
 * since that is the side a plug-in reaches. The input list is filled by helper calls or raw
 * headers and read back with size and get. The output list takes try_push calls, refuses some of
 * them on request, and hands back what it kept grouped by event type. Input checks look at order,
 * sizes, alignment and padding; output checks look at acceptance, counters and sorting by type.
 * The last output test joins the two by pushing the contents of an input list into an output list.
 */
#include "host/event_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kithost {
namespace {

// What a plug-in sees: the list through its C record.
std::vector<const clap_event_header*> seen(const InputEventList& list) {
    // The record is handed back to its own functions because a C call has no other way to know
    // which list is meant.
    const clap_input_events* c = list.clap();
    std::vector<const clap_event_header*> events;
    for (uint32_t i = 0; i < c->size(c); ++i) events.push_back(c->get(c, i));
    return events;
}

std::vector<uint32_t> times(const InputEventList& list) {
    std::vector<uint32_t> t;
    for (const clap_event_header* e : seen(list)) t.push_back(e->time);
    return t;
}

// The cast relies on CLAP event structs starting with their header, so both share one address.
// Nothing here checks the type, so the caller must know which event it holds.
template <class Event>
const Event& as(const clap_event_header* e) {
    return *reinterpret_cast<const Event*>(e);
}

TEST(InputEventList, DeliversInInsertionOrderUntilSorted) {
    InputEventList list;
    list.paramValue(30, 1, 0.1);
    list.gestureBegin(10, 1);
    list.paramValue(10, 2, 0.2);
    list.noteOn(0, 60);
    list.paramValue(10, 3, 0.3);
    // Time 0 stays behind 30 and 10, so adding does not sort; a caller that needs time order has
    // to call sortByTime.
    EXPECT_EQ(times(list), (std::vector<uint32_t>{30, 10, 10, 0, 10}));

    list.sortByTime();
    const auto events = seen(list);
    ASSERT_EQ(events.size(), 5u);
    // After sorting, index 0 is the note, 1 to 3 are the three events at time 10, and 4 is the
    // value at 30.
    EXPECT_EQ(times(list), (std::vector<uint32_t>{0, 10, 10, 10, 30}));
    // Events at the same time keep the order they were added in.
    EXPECT_EQ(events[1]->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(as<clap_event_param_value>(events[2]).param_id, 2u);
    EXPECT_EQ(as<clap_event_param_value>(events[3]).param_id, 3u);
}

TEST(InputEventList, HelpersBuildCompleteCoreRecords) {
    InputEventList list;
    // Its address is what counts: the event must carry the same pointer through to the plug-in.
    int cookie = 0;
    list.paramValue(1, 7, 0.25, &cookie);
    list.paramMod(2, 7, -0.5);
    list.gestureEnd(3, 7);
    // After time and key come velocity, channel, port and note id, as the checks on e[3] show.
    list.noteOff(4, 64, 0.5, 3, 1, 42);
    list.midi(5, 0x90, 60, 100, 2);
    clap_event_transport t{};
    t.tempo = 97.0;
    list.transport(6, t);

    const auto e = seen(list);
    ASSERT_EQ(e.size(), 6u);
    const uint16_t types[] = {
        CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_MOD, CLAP_EVENT_PARAM_GESTURE_END,
        CLAP_EVENT_NOTE_OFF,    CLAP_EVENT_MIDI,      CLAP_EVENT_TRANSPORT};
    const uint32_t sizes[] = {sizeof(clap_event_param_value),   sizeof(clap_event_param_mod),
                              sizeof(clap_event_param_gesture), sizeof(clap_event_note),
                              sizeof(clap_event_midi),          sizeof(clap_event_transport)};
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        // Times run from 1 to 6 in the order added, so index i holds time i + 1 and both tables
        // line up by index.
        EXPECT_EQ(e[i]->time, i + 1);
        EXPECT_EQ(e[i]->space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_EQ(e[i]->type, types[i]);
        EXPECT_EQ(e[i]->size, sizes[i]);
        // Records are read in place through a cast and may hold doubles, so each one must start on
        // a double's boundary even though the sizes before it differ.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e[i]) % alignof(double), 0u);
    }
    const auto& value = as<clap_event_param_value>(e[0]);
    EXPECT_EQ(value.param_id, 7u);
    EXPECT_EQ(value.cookie, &cookie);
    EXPECT_EQ(value.value, 0.25);
    // A plain parameter change applies to every note, port, channel and key.
    EXPECT_EQ(value.note_id, -1);
    EXPECT_EQ(value.port_index, -1);
    EXPECT_EQ(value.channel, -1);
    EXPECT_EQ(value.key, -1);
    EXPECT_EQ(as<clap_event_param_mod>(e[1]).amount, -0.5);
    const auto& note = as<clap_event_note>(e[3]);
    EXPECT_EQ(note.key, 64);
    EXPECT_EQ(note.velocity, 0.5);
    EXPECT_EQ(note.channel, 3);
    EXPECT_EQ(note.port_index, 1);
    EXPECT_EQ(note.note_id, 42);
    const auto& midi = as<clap_event_midi>(e[4]);
    EXPECT_EQ(midi.port_index, 2);
    EXPECT_EQ(midi.data[0], 0x90);
    EXPECT_EQ(midi.data[1], 60);
    EXPECT_EQ(midi.data[2], 100);
    EXPECT_EQ(as<clap_event_transport>(e[5]).tempo, 97.0);
}

TEST(InputEventList, RawEventsKeepTheirBytesAndAreSafeToReadByTheirSize) {
    InputEventList list;
    const std::array<std::byte, 5> payload{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                           std::byte{5}};
    // The header gives its size as 0; the list replaces it with the header size plus the 5 payload
    // bytes.
    list.addRaw({0, 8, 0x4242, 77, CLAP_EVENT_IS_LIVE}, payload);
    // A header that claims more than it carries: the rest reads as zeros.
    list.addRaw({200, 9, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0});

    const auto e = seen(list);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->size, sizeof(clap_event_header) + payload.size());
    EXPECT_EQ(e[0]->space_id, 0x4242);
    EXPECT_EQ(e[0]->type, 77);
    EXPECT_EQ(e[0]->flags, uint32_t{CLAP_EVENT_IS_LIVE});
    // Adding 1 steps over one whole header, to the first payload byte.
    EXPECT_EQ(std::memcmp(e[0] + 1, payload.data(), payload.size()), 0);
    EXPECT_EQ(e[1]->size, 200u);
    const auto* tail = reinterpret_cast<const uint8_t*>(e[1]);
    // Everything from the end of the header to byte 199 was not supplied by the caller, so it has
    // to be zero.
    for (uint32_t i = sizeof(clap_event_header); i < 200; ++i) ASSERT_EQ(tail[i], 0) << i;
    // Two events are held, so index 2 is one past the end and gives null.
    EXPECT_EQ(list.clap()->get(list.clap(), 2), nullptr);
}

TEST(InputEventList, CopyAnswersForItselfThroughItsRecord) {
    InputEventList original;
    original.paramValue(0, 1, 1.0);
    InputEventList copy = original;
    // Refilling the original with two other events exposes a copy whose record still leads to the
    // original: it would report size 2 and parameter 2 instead of 1 and 1.
    original.clear();
    original.paramValue(0, 2, 2.0);
    original.paramValue(0, 3, 3.0);
    const clap_input_events* c = copy.clap();
    ASSERT_EQ(c->size(c), 1u);
    EXPECT_EQ(as<clap_event_param_value>(c->get(c, 0)).param_id, 1u);
}

TEST(OutputEventList, RefusesThePushesItIsToldTo) {
    struct Case {
        const char* name;
        void (*setup)(OutputEventList&);
        std::vector<bool> accepted;
    };
    // The nth push is the one refused: with 2 the ids 1, 3 and 5 are turned down, with 3 the ids 2
    // and 5.
    const Case cases[] = {
        {"accept all", [](OutputEventList& l) { l.acceptAll(); }, {1, 1, 1, 1, 1, 1}},
        {"refuse all", [](OutputEventList& l) { l.refuseAll(); }, {0, 0, 0, 0, 0, 0}},
        {"every 2nd", [](OutputEventList& l) { l.refuseEvery(2); }, {1, 0, 1, 0, 1, 0}},
        {"every 3rd", [](OutputEventList& l) { l.refuseEvery(3); }, {1, 1, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputEventList list;
        c.setup(list);
        std::vector<bool> accepted;
        std::vector<clap_id> kept;
        for (clap_id id = 0; id < 6; ++id) {
            // The id doubles as time and parameter id, so a stored event can be matched to its
            // push. Using sizeof(e) inside its own initializer is valid because the operand is not
            // evaluated.
            clap_event_param_gesture e{
                {sizeof(e), id, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0}, id};
            const bool ok = list.clap()->try_push(list.clap(), &e.header);
            accepted.push_back(ok);
            if (ok) kept.push_back(id);
        }
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(list.attempts(), 6u);
        // A refused push still counts as an attempt: with every 3rd refused, 6 attempts keep 4 and
        // leave 2 refusals.
        EXPECT_EQ(list.refusals(), 6u - kept.size());
        std::vector<clap_id> stored;
        for (const auto& g : list.gestureBegins()) stored.push_back(g.param_id);
        EXPECT_EQ(stored, kept);
    }
}

TEST(OutputEventList, RefusesBrokenPushesAndSortsOutTypes) {
    OutputEventList list;
    const clap_output_events* c = list.clap();
    EXPECT_FALSE(c->try_push(c, nullptr));
    // A size of 4 is less than the header itself, so the event cannot be whole.
    clap_event_header tooSmall{4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    EXPECT_FALSE(c->try_push(c, &tooSmall));

    InputEventList in;
    in.paramValue(0, 1, 0.5);
    in.midi(1, 0x80, 60, 0);
    in.gestureEnd(2, 1);
    in.paramValue(3, 2, 0.75);
    in.addRaw({0, 4, 0x99, CLAP_EVENT_PARAM_VALUE, 0});  // not the core space
    for (uint32_t i = 0; i < in.size(); ++i) ASSERT_TRUE(c->try_push(c, in.get(i)));

    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.refusals(), 2u);
    // Five events are stored but two count as parameter values. The one from space 0x99 has the
    // same type number, which means something only within its own space.
    const auto values = list.paramValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].param_id, 1u);
    EXPECT_EQ(values[1].value, 0.75);
    EXPECT_EQ(list.midis().size(), 1u);
    EXPECT_EQ(list.gestureEnds().size(), 1u);
    EXPECT_TRUE(list.gestureBegins().empty());

    // Clearing drops the events and also sets the attempt count back to zero.
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.attempts(), 0u);
}

}  // namespace
}  // namespace kithost
