// The undo and redo lists of one A/B slot. Undo keeps at most 64 settings
// and, beyond the newest one, no more than a byte budget of them.
#pragma once

#include "kit/state/snapshot.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kit {

class ChangeHistory {
  public:
    static constexpr size_t kMaxUndo = 64;
    static constexpr uint64_t kDefaultBudget = uint64_t(256) << 20;

    explicit ChangeHistory(uint64_t budget = kDefaultBudget) : budget_(budget) {}

    // A new change: the setting before it goes on undo and redo is emptied.
    void push(Snapshot before);
    // Undo gets an entry back from a redo (redo keeps the rest).
    void pushUndo(Snapshot entry);
    void pushRedo(Snapshot entry) { redo_.push_back(std::move(entry)); }
    std::optional<Snapshot> takeUndo();
    std::optional<Snapshot> takeRedo();
    void clear();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }
    const Snapshot* newestUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
    // Bytes the undo list holds: texts, keys and values, a value shared with
    // the entry just before it counted once.
    uint64_t cost() const;
    uint64_t budget() const { return budget_; }

  private:
    void trim();

    uint64_t budget_;
    std::deque<Snapshot> undo_;   // oldest first
    std::vector<Snapshot> redo_;  // newest last
};

}  // namespace kit
