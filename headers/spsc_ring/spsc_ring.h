// A fixed ring between one producer thread and one consumer thread, without
// locks: the slot is written before the write index is released, and read
// before the read index is released. Header-only and free of the framework,
// so that the plug-in core and the format adapters share it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kit {

template <class T, uint32_t Slots>
class SpscRing {
  public:
    // False (and `item` dropped) when Slots - 1 items already wait.
    bool push(const T& item) {
        const uint32_t write = write_.load(std::memory_order_relaxed);
        const uint32_t next = (write + 1) % Slots;
        if (next == read_.load(std::memory_order_acquire)) return false;
        slots_[write] = item;
        write_.store(next, std::memory_order_release);
        return true;
    }

    bool pop(T& item) {
        const uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        item = slots_[read];
        read_.store((read + 1) % Slots, std::memory_order_release);
        return true;
    }

  private:
    std::array<T, Slots> slots_{};
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
};

}  // namespace kit
