/*
 * Tracks which host-set values still have to reach the plug-in by comparing three counters per
 * slot. set moves `given` on, taken copies the count handed over into `applied`, and restored
 * copies the current one into `dropped`. A value waits while its count equals neither.
 */
#include "adapters/vst3/controller_values.h"

namespace kit::vst3 {

void ControllerValues::resize(size_t count) {
    slots_ = std::make_unique<Slot[]>(count);
    count_ = count;
}

void ControllerValues::set(size_t index, double normalised, double plain) {
    if (index >= count_) return;
    Slot& s = slots_[index];
    s.normalised = normalised;
    s.plainSet = plain;
    s.known = true;
    s.plain.store(plain, std::memory_order_relaxed);
    s.given.fetch_add(1, std::memory_order_release);
}

std::optional<double> ControllerValues::waiting(size_t index) const {
    if (index >= count_) return std::nullopt;
    const Slot& s = slots_[index];
    const uint32_t count = s.given.load(std::memory_order_relaxed);
    if (count == s.applied.load(std::memory_order_acquire) ||
        count == s.dropped.load(std::memory_order_relaxed))
        return std::nullopt;
    return s.plainSet;
}

bool ControllerValues::anyWaiting() const {
    for (size_t i = 0; i < count_; ++i)
        if (waiting(i)) return true;
    return false;
}

std::optional<double> ControllerValues::given(size_t index, double plain) const {
    if (index >= count_ || !slots_[index].known || slots_[index].plainSet != plain)
        return std::nullopt;
    return slots_[index].normalised;
}

void ControllerValues::restored() {
    for (size_t i = 0; i < count_; ++i)
        slots_[i].dropped.store(slots_[i].given.load(std::memory_order_relaxed),
                                std::memory_order_release);
    forgetGiven();
}

// Leaves the counters alone, so a value still waiting is handed over all the same.
void ControllerValues::forgetGiven() {
    for (size_t i = 0; i < count_; ++i) slots_[i].known = false;
}

void ControllerValues::taken() {
    for (size_t i = 0; i < count_; ++i) {
        Slot& s = slots_[i];
        if (!s.taking) continue;
        // Stores the count take saw, not the current one: if take saw 5 and set has since made it
        // 6, the newer value keeps waiting.
        s.applied.store(s.takenCount, std::memory_order_release);
        s.taking = false;
    }
}

}  // namespace kit::vst3
