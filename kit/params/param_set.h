// The current values of a plug-in's parameters, shared by the audio thread and
// the main thread without locks: each value is one atomic double, read and
// written whole with relaxed ordering (no order between parameters is promised).
// Beside each value, the host's modulation offset: written by the audio thread,
// read by it and by the editor, never saved.
#pragma once

#include "kit/params/param_info.h"

#include <atomic>
#include <memory>
#include <span>

namespace kit {

class ParamSet {
  public:
    explicit ParamSet(std::span<const ParamInfo> table);

    std::span<const ParamInfo> table() const { return table_; }
    size_t count() const { return table_.size(); }

    const ParamInfo* find(uint32_t id) const;
    // 0.0 for an id not in the table.
    double value(uint32_t id) const;
    // Stores clamp(v); false for an id not in the table or a non-finite value,
    // which leaves the old value in place.
    bool setValue(uint32_t id, double v);

    // The modulation offset of `id`; 0.0 when none or for an id not in the table.
    double offset(uint32_t id) const;
    // Stores the offset; false for an id not in the table, a parameter that is
    // not modulatable or a non-finite amount, which leave the old offset.
    bool setOffset(uint32_t id, double amount);
    void clearOffsets();
    // What the sound uses: the value plus its offset, clamped to the range;
    // exactly value(id) while the offset is 0.
    double modulatedValue(uint32_t id) const;

  private:
    // Position of `id`: direct when ids equal positions, else a search; -1 if absent.
    ptrdiff_t indexOf(uint32_t id) const;

    std::span<const ParamInfo> table_;
    std::unique_ptr<std::atomic<double>[]> values_;
    std::unique_ptr<std::atomic<double>[]> offsets_;
};

}  // namespace kit
