/*
 * Finds a parameter's slot by its id and loads or stores the atomic value there, clamping each
 * write by the table entry.
 */
#include "kit/param_set.h"

#include <cmath>

namespace kit {

// The span does not copy the table, whose storage must outlive this object.
ParamSet::ParamSet(std::span<const ParamInfo> table)
    : table_(table), values_(new std::atomic<double>[table.size()]) {
    for (size_t i = 0; i < table_.size(); ++i)
        values_[i].store(table_[i].defaultValue, std::memory_order_relaxed);
}

ptrdiff_t ParamSet::indexOf(uint32_t id) const {
    // Tables numbered 0, 1, 2 take this shortcut; with other ids the first match below wins.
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

}  // namespace kit
