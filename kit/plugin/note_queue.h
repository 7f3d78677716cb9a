// Notes of one host block, kept sorted by time in fixed room (no allocation).
#pragma once

#include "kit/plugin/process_block.h"

#include <array>
#include <cstdint>
#include <span>

namespace kit {

class NoteQueue {
  public:
    static constexpr uint32_t kCapacity = 1024;

    void clear() { count_ = read_ = 0; }

    // Inserted after every queued note with a time not greater than its own,
    // so equal times keep arrival order. When full the note is dropped and counted.
    void insert(const NoteEvent& note) {
        if (count_ == kCapacity) {
            ++dropped_;
            return;
        }
        uint32_t at = count_;
        while (at > 0 && notes_[at - 1].time > note.time) {
            notes_[at] = notes_[at - 1];
            --at;
        }
        notes_[at] = note;
        ++count_;
    }

    // The queued notes before `end`, from the read position on, moved to a
    // block that starts at `start`; the read position moves past them.
    std::span<const NoteEvent> take(uint32_t start, uint32_t end) {
        uint32_t first = read_;
        while (read_ < count_ && notes_[read_].time < end) {
            NoteEvent& n = notes_[read_];
            n.time = n.time > start ? n.time - start : 0;
            ++read_;
        }
        return {notes_.data() + first, read_ - first};
    }

    uint32_t count() const { return count_; }
    uint64_t dropped() const { return dropped_; }

  private:
    std::array<NoteEvent, kCapacity> notes_{};
    uint32_t count_ = 0;
    uint32_t read_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace kit
