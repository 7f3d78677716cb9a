// Owned copies of CLAP events of any type and size, kept in the order they
// were added. Each event sits on an 8-byte boundary so that the doubles and
// pointers inside the core event records can be read in place.
#pragma once

#include <clap/events.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kithost {

class EventStore {
  public:
    // Copies `bytes`; the stored block is zero-padded up to the size its
    // header claims, so a reader that trusts header.size stays in bounds.
    void add(std::span<const std::byte> bytes);
    void add(const clap_event_header* event);

    uint32_t size() const { return static_cast<uint32_t>(offsets_.size()); }
    bool empty() const { return offsets_.empty(); }
    // Null when `index` is out of range.
    const clap_event_header* get(uint32_t index) const;
    void clear();
    // Makes room for `events` events of up to `bytes` bytes each, so adding
    // that many allocates nothing.
    void reserve(uint32_t events, size_t bytes);

    // Reorders by header.time; events at the same time keep their order.
    void sortByTime();

  private:
    std::vector<uint64_t> words_;
    std::vector<size_t> offsets_;  // in words
};

}  // namespace kithost
