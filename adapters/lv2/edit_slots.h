// The plug-in's own edits on their way from the thread that flushed them out
// of the plug-in to the UI thread: one slot per parameter holding the latest
// value and whether a gesture began or ended, without locks. A host that
// follows the controls needs only the latest value of each.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace kit::lv2 {

enum class Gesture { None, Begin, End };

class EditSlots {
  public:
    void resize(uint32_t count) {
        slots_ = std::make_unique<Slot[]>(count);
        count_ = count;
    }

    void value(uint32_t param, double v) {
        if (param >= count_) return;
        slots_[param].value.store(v, std::memory_order_relaxed);
        slots_[param].flags.fetch_or(kValue, std::memory_order_release);
    }
    void gesture(uint32_t param, Gesture g) {
        if (param >= count_ || g == Gesture::None) return;
        slots_[param].flags.fetch_or(g == Gesture::Begin ? kBegin : kEnd,
                                     std::memory_order_release);
    }

    // Calls take(param, value, gesture) for what each slot holds: a begun
    // gesture first, then the value, then an ended gesture.
    template <class Take>
    void drain(Take&& take) {
        for (uint32_t p = 0; p < count_; ++p) {
            const uint32_t flags = slots_[p].flags.exchange(0, std::memory_order_acquire);
            if (!flags) continue;
            const double v = slots_[p].value.load(std::memory_order_relaxed);
            if (flags & kBegin) take(p, v, Gesture::Begin);
            if (flags & kValue) take(p, v, Gesture::None);
            if (flags & kEnd) take(p, v, Gesture::End);
        }
    }

  private:
    static constexpr uint32_t kValue = 1, kBegin = 2, kEnd = 4;
    struct Slot {
        std::atomic<double> value{0.0};
        std::atomic<uint32_t> flags{0};
    };
    std::unique_ptr<Slot[]> slots_;
    uint32_t count_ = 0;
};

}  // namespace kit::lv2
