// The plug-in's change history: changes are bracketed, and the outermost
// bracket that really changed the setting records the setting from before it.
// Each A/B slot has its own history; Dice and Mutate are one change each.
#include "kit/plugin/plugin.h"
#include "kit/presets/random_seed.h"
#include "kit/state/state_format.h"

#include <clap/ext/params.h>

#include <utility>

namespace kit {

// Takes and restores whole settings as snapshots and moves them between undo and redo. The
// outermost beginChange keeps a snapshot, and the matching endChange pushes it when the setting
// has become different. Undo, redo, the A/B switch and an outermost beginChange first let
// noticeHostChanges record what the host did, so that it is not mixed into their own step.
Snapshot Plugin::takeSnapshot(const Snapshot* base) const {
    std::vector<ExtraText> texts;
    saveExtraTexts(texts);
    if (!base) base = history_.newestUndo();
    Snapshot snapshot;
    // Both lists stay empty: extra texts are kept in extras below, and extra numbers are no part
    // of a snapshot, so undo leaves them alone.
    snapshot.text = writeState(params_, {}, {});
    for (ExtraText& t : texts) {
        Snapshot::SharedText value = shareText(base, t.key, t.value);
        snapshot.extras.emplace_back(std::move(t.key), std::move(value));
    }
    snapshot.presetName = currentPresetName_;
    return snapshot;
}

void Plugin::applySnapshot(const Snapshot& snapshot, const Snapshot& current) {
    std::vector<ExtraNumber> ignored;
    parseState(snapshot.text, params_, ignored, nullptr);
    // Undoing a mere parameter move does not make the product load its texts again.
    if (!sameExtras(snapshot, current)) {
        std::vector<ExtraText> texts;
        for (const auto& [key, value] : snapshot.extras) texts.push_back({key, *value});
        loadExtraTexts(texts);
    }
    currentPresetName_ = snapshot.presetName;
    requestRescan(CLAP_PARAM_RESCAN_VALUES);
    settle();
}

void Plugin::beginChange() {
    if (changeDepth_ > 0) {
        ++changeDepth_;
        return;
    }
    noticeHostChanges();
    changeDepth_ = 1;
    pendingChange_ = takeSnapshot();
}

void Plugin::endChange() {
    if (changeDepth_ == 0) return;
    // Two begins and one end leave the depth at 1, so nothing is recorded yet. An undo inside the
    // bracket has dropped pendingChange_, and the last end then records nothing.
    if (--changeDepth_ > 0 || !pendingChange_) return;
    const Snapshot now = takeSnapshot(&*pendingChange_);
    if (!sameSetting(now, *pendingChange_)) history_.push(std::move(*pendingChange_));
    pendingChange_.reset();
    settle();
}

void Plugin::finishChange() {
    if (changeDepth_ == 0) return;
    // Closes all nested levels at once; endChange calls that arrive later find depth 0 and do
    // nothing.
    changeDepth_ = 1;
    endChange();
}

void Plugin::undo() {
    noticeHostChanges();
    pendingChange_.reset();
    Snapshot current = takeSnapshot();
    std::optional<Snapshot> entry = history_.takeUndo();
    if (!entry) return;
    history_.pushRedo(current);
    applySnapshot(*entry, current);
}

void Plugin::redo() {
    noticeHostChanges();
    pendingChange_.reset();
    Snapshot current = takeSnapshot();
    std::optional<Snapshot> entry = history_.takeRedo();
    if (!entry) return;
    history_.pushUndo(current);
    applySnapshot(*entry, current);
}

void Plugin::switchAB() {
    noticeHostChanges();
    pendingChange_.reset();
    Snapshot current = takeSnapshot();
    // On the first switch the other slot is empty, so the setting stays and the second slot starts
    // as a copy of the first.
    if (otherSlot_) applySnapshot(*otherSlot_, current);
    otherSlot_ = std::move(current);
    std::swap(history_, otherHistory_);
    slotB_ = !slotB_;
}

void Plugin::copyToOther() {
    pendingChange_.reset();
    // The replaced setting becomes an undo step of the other slot, so the copy can be undone after
    // switching there.
    if (otherSlot_) otherHistory_.push(std::move(*otherSlot_));
    otherSlot_ = takeSnapshot();
}

void Plugin::changeRandomly(bool mutating) {
    beginChange();
    const uint32_t seed = randomSeed();
    if (mutating)
        mutate(seed);
    else
        randomise(seed);
    // Cleared inside the bracket: the snapshot from before still holds the name, and undo brings
    // it back.
    currentPresetName_.clear();
    endChange();
}

void Plugin::dice() {
    changeRandomly(false);
}

void Plugin::mutateSetting() {
    changeRandomly(true);
}

void Plugin::startFreshHistory() {
    history_.clear();
    otherHistory_.clear();
    pendingChange_.reset();
    // An endChange still to come from a bracket opened earlier now finds depth 0 and is ignored.
    changeDepth_ = 0;
    slotB_ = false;
    otherSlot_.reset();
}

}  // namespace kit
