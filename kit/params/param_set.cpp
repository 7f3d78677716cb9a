/*
 * Keeps a value and a modulation offset per table entry in two arrays that run parallel to the
 * table. Access by id goes through indexOf, and the position it finds serves all three. Only
 * modulatedValue brings value and offset together, so modulation never alters the stored value.
 * The table itself is not copied and must outlive the set.
 */
#include "kit/params/param_set.h"

#include <cmath>

namespace kit {

ParamSet::ParamSet(std::span<const ParamInfo> table)
    : table_(table),
      values_(new std::atomic<double>[table.size()]),
      offsets_(new std::atomic<double>[table.size()]) {
    // Defaults go in without clamp, so the table has to give them within range.
    for (size_t i = 0; i < table_.size(); ++i)
        values_[i].store(table_[i].defaultValue, std::memory_order_relaxed);
    clearOffsets();
}

ptrdiff_t ParamSet::indexOf(uint32_t id) const {
    // The bounds test must come first, as an id may be any number.
    if (id < table_.size() && table_[id].id == id) return ptrdiff_t(id);
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i].id == id) return ptrdiff_t(i);
    return -1;
}

const ParamInfo* ParamSet::find(uint32_t id) const {
    for (const ParamInfo& info : table_)
        if (info.id == id) return &info;
    return nullptr;
}

double ParamSet::value(uint32_t id) const {
    ptrdiff_t i = indexOf(id);
    return i < 0 ? 0.0 : values_[size_t(i)].load(std::memory_order_relaxed);
}

bool ParamSet::setValue(uint32_t id, double v) {
    ptrdiff_t i = indexOf(id);
    if (i < 0 || !std::isfinite(v)) return false;
    values_[size_t(i)].store(clamp(table_[size_t(i)], v), std::memory_order_relaxed);
    return true;
}

double ParamSet::offset(uint32_t id) const {
    ptrdiff_t i = indexOf(id);
    return i < 0 ? 0.0 : offsets_[size_t(i)].load(std::memory_order_relaxed);
}

bool ParamSet::setOffset(uint32_t id, double amount) {
    ptrdiff_t i = indexOf(id);
    if (i < 0 || !table_[size_t(i)].modulatable || !std::isfinite(amount)) return false;
    offsets_[size_t(i)].store(amount, std::memory_order_relaxed);
    return true;
}

void ParamSet::clearOffsets() {
    for (size_t i = 0; i < table_.size(); ++i) offsets_[i].store(0.0, std::memory_order_relaxed);
}

double ParamSet::modulatedValue(uint32_t id) const {
    ptrdiff_t i = indexOf(id);
    if (i < 0) return 0.0;
    const double v = values_[size_t(i)].load(std::memory_order_relaxed);
    const double o = offsets_[size_t(i)].load(std::memory_order_relaxed);
    // Only the sum is clamped: in a range of 0 to 1, value 0.8 with offset 0.5 gives 1. The two
    // loads are separate, so they may straddle a change by another thread.
    return o == 0.0 ? v : clamp(table_[size_t(i)], v + o);
}

}  // namespace kit
