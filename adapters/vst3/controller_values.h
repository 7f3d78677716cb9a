// The values a host sets through the edit controller, kept per parameter:
// read back exactly as given, and, while the plug-in is active, waiting for
// the audio thread to hand them to the plug-in at the start of its next
// process call.
//
// Threads: set, waiting, anyWaiting, given, restored and forgetGiven run on
// the main thread; take and taken on the thread that processes (the main
// thread too while the plug-in is inactive). A value is stored before its
// count moves on and read after, so no lock is needed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace kit::vst3 {

class ControllerValues {
  public:
    // Room for `count` parameters, nothing waiting. Only while inactive.
    void resize(size_t count);

    // ---- main thread ----------------------------------------------------------
    void set(size_t index, double normalised, double plain);
    // The plain value still on its way to the plug-in, if any.
    std::optional<double> waiting(size_t index) const;
    bool anyWaiting() const;
    // The normalised value last set, when it became `plain`: so that what was
    // given reads back exactly while the plug-in still holds that value.
    std::optional<double> given(size_t index, double plain) const;
    // A loaded state replaces every value set before it: none still waiting
    // reaches the plug-in, and none reads back in place of the loaded one
    // (a stepped value given as 0.3 is not what a loaded 0 reads as).
    void restored();
    // Only the last: the plug-in's own values read back from now on.
    void forgetGiven();

    // ---- the processing thread -------------------------------------------------
    // Calls add(index, plain) for each waiting value.
    template <class Add>
    void take(Add&& add) {
        for (size_t i = 0; i < count_; ++i) {
            Slot& s = slots_[i];
            const uint32_t count = s.given.load(std::memory_order_acquire);
            s.taking = count != s.applied.load(std::memory_order_relaxed) &&
                       count != s.dropped.load(std::memory_order_acquire);
            if (!s.taking) continue;
            s.takenCount = count;
            add(i, s.plain.load(std::memory_order_relaxed));
        }
    }
    // The values take handed over have reached the plug-in.
    void taken();

  private:
    struct Slot {
        std::atomic<double> plain{0.0};
        std::atomic<uint32_t> given{0};    // moves on with every value set
        std::atomic<uint32_t> applied{0};  // the count last handed over
        std::atomic<uint32_t> dropped{0};  // the count a state load replaced
        // Processing thread only.
        bool taking = false;
        uint32_t takenCount = 0;
        // Main thread only.
        double normalised = 0.0;
        double plainSet = 0.0;
        bool known = false;
    };
    std::unique_ptr<Slot[]> slots_;
    size_t count_ = 0;
};

}  // namespace kit::vst3
