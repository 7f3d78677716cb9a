/*
 * Keeps the settings before and after the current one as two stacks whose newest entry is at the
 * back. A new change empties redo, while undo and redo steps move single entries and leave the
 * rest. Both ways onto the undo list end in trim, which drops the oldest entries.
 */
#include "kit/state/change_history.h"

#include <algorithm>

namespace kit {

void ChangeHistory::push(Snapshot before) {
    undo_.push_back(std::move(before));
    redo_.clear();
    trim();
}

void ChangeHistory::pushUndo(Snapshot entry) {
    undo_.push_back(std::move(entry));
    trim();
}

std::optional<Snapshot> ChangeHistory::takeUndo() {
    if (undo_.empty()) return std::nullopt;
    Snapshot entry = std::move(undo_.back());
    undo_.pop_back();
    return entry;
}

std::optional<Snapshot> ChangeHistory::takeRedo() {
    if (redo_.empty()) return std::nullopt;
    Snapshot entry = std::move(redo_.back());
    redo_.pop_back();
    return entry;
}

void ChangeHistory::clear() {
    undo_.clear();
    redo_.clear();
}

uint64_t ChangeHistory::cost() const {
    uint64_t total = 0;
    const Snapshot* previous = nullptr;
    for (const Snapshot& entry : undo_) {
        total += entry.text.size();
        for (const auto& [key, value] : entry.extras) {
            total += key.size();
            // Compares pointers, not characters: equal texts held in separate strings count in
            // full.
            const bool shared =
                previous &&
                std::any_of(previous->extras.begin(), previous->extras.end(),
                            [&v = value](const auto& extra) { return extra.second == v; });
            if (!shared) total += value->size();
        }
        previous = &entry;
    }
    return total;
}

// The budget spares the newest entry however large it is, so the last change can still be undone.
void ChangeHistory::trim() {
    while (undo_.size() > kMaxUndo) undo_.pop_front();
    while (undo_.size() >= 2 && cost() > budget_) undo_.pop_front();
}

}  // namespace kit
