// Carries the editor's parameter gestures and values to whichever thread
// talks to the host next (process on the audio thread, or flush). One
// producer (the main thread) and one consumer; the slot is written before the
// write index is released, and read before the read index is released.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kit {

struct ParamEvent {
    enum Kind : uint8_t { GestureBegin = 0, Value = 1, GestureEnd = 2 };
    uint8_t kind = Value;
    uint32_t id = 0;
    double value = 0.0;  // meaningful for Value only
};

class ParamEventRing {
  public:
    static constexpr uint32_t kSlots = 512;

    // False (and the event dropped) when 511 events already wait.
    bool push(const ParamEvent& event) {
        uint32_t write = write_.load(std::memory_order_relaxed);
        uint32_t next = (write + 1) % kSlots;
        if (next == read_.load(std::memory_order_acquire)) return false;
        slots_[write] = event;
        write_.store(next, std::memory_order_release);
        return true;
    }

    bool pop(ParamEvent& event) {
        uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        event = slots_[read];
        read_.store((read + 1) % kSlots, std::memory_order_release);
        return true;
    }

  private:
    std::array<ParamEvent, kSlots> slots_{};
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
};

}  // namespace kit
