/*
 * Packs events of different sizes one after another into 64-bit words, which keeps each event
 * aligned. offsets_ holds the word where each begins, in delivery order. Adding may move the
 * storage, so pointers from get() last only until the next change.
 */
#include "host/event_store.h"

#include <algorithm>
#include <cstring>

namespace kithost {

void EventStore::add(std::span<const std::byte> bytes) {
    uint32_t claimed = 0;
    if (bytes.size() >= sizeof(clap_event_header)) {
        std::memcpy(&claimed, bytes.data() + offsetof(clap_event_header, size), sizeof(claimed));
    }
    // Room is made for the size the header claims, even when fewer bytes came: 20 bytes claiming
    // 40 take 5 words, the rest zero.
    const size_t stored = std::max({bytes.size(), size_t{claimed}, sizeof(clap_event_header)});
    const size_t words = (stored + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    const size_t offset = words_.size();
    words_.resize(offset + words, 0);
    std::memcpy(words_.data() + offset, bytes.data(), bytes.size());
    offsets_.push_back(offset);
}

void EventStore::add(const clap_event_header* event) {
    if (!event) return;
    const size_t n = std::max(size_t{event->size}, sizeof(clap_event_header));
    add(std::span(reinterpret_cast<const std::byte*>(event), n));
}

const clap_event_header* EventStore::get(uint32_t index) const {
    if (index >= offsets_.size()) return nullptr;
    return reinterpret_cast<const clap_event_header*>(words_.data() + offsets_[index]);
}

void EventStore::clear() {
    words_.clear();
    offsets_.clear();
}

void EventStore::reserve(uint32_t events, size_t bytes) {
    // Rounded up per event, as in add().
    words_.reserve(words_.size() +
                   size_t{events} * ((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t)));
    offsets_.reserve(offsets_.size() + events);
}

void EventStore::sortByTime() {
    // Only the offsets move, and events with equal times keep their order.
    std::stable_sort(offsets_.begin(), offsets_.end(), [this](size_t a, size_t b) {
        const auto* ea = reinterpret_cast<const clap_event_header*>(words_.data() + a);
        const auto* eb = reinterpret_cast<const clap_event_header*>(words_.data() + b);
        return ea->time < eb->time;
    });
}

}  // namespace kithost
