// The plug-in's state texts: the full one for host projects, the preset form,
// and loading either. Editor settings, the preset name and the inactive A/B
// slot travel as extra entries beside the parameters.
#include "kit/plugin/plugin.h"
#include "kit/state/state_format.h"
#include "kit/state/text_limits.h"

#include <clap/ext/params.h>

#include <algorithm>

namespace kit {
namespace {

constexpr std::string_view kZoomKey = "ui.zoom";
constexpr std::string_view kWidthKey = "ui.width";
constexpr std::string_view kHeightKey = "ui.height";
constexpr std::string_view kGlowKey = "ui.glow";
constexpr std::string_view kTrailsKey = "ui.trails";
constexpr std::string_view kSlotKey = "kit.ab";
constexpr std::string_view kPresetKey = "kit.preset";
constexpr std::string_view kOtherKey = "kit.other";
// The other slot's preset name, written only when it has one, so that a state
// without it reads and writes as before the key existed.
constexpr std::string_view kOtherPresetKey = "kit.otherPreset";

// Sizes are cut to what a screen could show, so that they stay finite as floats.
constexpr double kMaxViewSize = 65536.0;

// The framework's own keys; entries of other keys that no parameter has
// come from another version and are kept.
constexpr std::string_view kNumberKeys[] = {kZoomKey, kWidthKey,  kHeightKey,
                                            kGlowKey, kTrailsKey, kSlotKey};
constexpr std::string_view kTextKeys[] = {kPresetKey, kOtherKey, kOtherPresetKey};

bool readByThisVersion(const ParamSet& params, std::string_view key) {
    if (isTextKey(key)) {
        key.remove_prefix(kTextPrefix.size());
        return std::find(std::begin(kTextKeys), std::end(kTextKeys), key) != std::end(kTextKeys);
    }
    return std::find(std::begin(kNumberKeys), std::end(kNumberKeys), key) !=
               std::end(kNumberKeys) ||
           std::any_of(params.table().begin(), params.table().end(),
                       [&](const ParamInfo& info) { return info.key == key; });
}

bool writtenAmong(std::string_view key, const std::vector<ExtraNumber>& numbers,
                  const std::vector<ExtraText>& texts) {
    if (!isTextKey(key))
        return std::any_of(numbers.begin(), numbers.end(),
                           [&](const ExtraNumber& n) { return n.key == key; });
    key.remove_prefix(kTextPrefix.size());
    return std::any_of(texts.begin(), texts.end(),
                       [&](const ExtraText& t) { return t.key == key; });
}

}  // namespace

std::string Plugin::stateText() const {
    std::vector<ExtraNumber> numbers{{std::string(kZoomKey), zoom_}};
    if (resizable()) {
        const Size size = editorSize();
        numbers.push_back({std::string(kWidthKey), size.width});
        numbers.push_back({std::string(kHeightKey), size.height});
    }
    if (stage_.glow != 0.5f || stage_.trails != 0.2f) {
        numbers.push_back({std::string(kGlowKey), stage_.glow});
        numbers.push_back({std::string(kTrailsKey), stage_.trails});
    }
    saveExtraNumbers(numbers);

    std::vector<ExtraText> texts;
    saveExtraTexts(texts);
    if (!currentPresetName_.empty()) texts.push_back({std::string(kPresetKey), currentPresetName_});
    if (otherSlot_) {
        numbers.push_back({std::string(kSlotKey), slotB_ ? 1.0 : 0.0});
        texts.push_back({std::string(kOtherKey), escapeText(otherSlotDocument())});
        if (!otherSlot_->presetName.empty())
            texts.push_back({std::string(kOtherPresetKey), escapeText(otherSlot_->presetName)});
    }
    // Those the product writes by now are its own.
    std::string kept;
    forEachStateLine("\n" + otherVersionLines_, [&](const StateLine& entry) {
        if (!writtenAmong(entry.key, numbers, texts)) (kept += entry.line) += '\n';
    });
    return writeState(params_, numbers, texts, kept);
}

std::string Plugin::presetText() const {
    std::vector<ExtraText> texts;
    saveExtraTexts(texts);
    return writeState(params_, {}, texts);
}

bool Plugin::loadState(std::string_view text) {
    if (text.size() > kMaxStateTextBytes) return false;
    std::vector<ExtraNumber> numbers;
    std::vector<ExtraText> texts;
    if (!parseState(text, params_, numbers, &texts)) return false;
    applyStateExtras(numbers, texts);
    loadExtraNumbers(numbers);
    // What the product writes now that it has read the state is its own.
    std::vector<ExtraNumber> productNumbers;
    std::vector<ExtraText> productTexts;
    saveExtraNumbers(productNumbers);
    saveExtraTexts(productTexts);
    otherVersionLines_.clear();
    forEachStateLine(text, [&](const StateLine& entry) {
        if (!readByThisVersion(params_, entry.key) &&
            !writtenAmong(entry.key, productNumbers, productTexts))
            (otherVersionLines_ += entry.line) += '\n';
    });
    startFreshHistory();
    for (const ExtraNumber& n : numbers)
        if (n.key == kSlotKey) slotB_ = n.value != 0.0;
    std::string otherPreset;
    for (const ExtraText& t : texts) {
        if (t.key == kOtherKey) otherSlot_ = snapshotFromDocument(unescapeText(t.value));
        if (t.key == kOtherPresetKey) otherPreset = unescapeText(t.value);
    }
    if (otherSlot_) otherSlot_->presetName = std::move(otherPreset);
    settle();
    return true;
}

void Plugin::applyStateExtras(const std::vector<ExtraNumber>& numbers,
                              const std::vector<ExtraText>& texts) {
    loadExtraTexts(texts);
    for (const ExtraText& t : texts)
        if (t.key == kPresetKey && isPresetName(t.value)) currentPresetName_ = t.value;

    Size size = editorSize();
    bool sized = false;
    for (const ExtraNumber& n : numbers) {
        if (n.key == kZoomKey) {
            zoom_ = std::clamp(n.value, 0.5, 3.0);
            applyZoomToEditor();
        } else if (n.key == kWidthKey || n.key == kHeightKey) {
            const float v = float(std::clamp(n.value, 0.0, kMaxViewSize));
            (n.key == kWidthKey ? size.width : size.height) = v;
            sized = true;
        } else if (n.key == kGlowKey) {
            setGlow(float(std::clamp(n.value, 0.0, 1.0)));
        } else if (n.key == kTrailsKey) {
            setTrails(float(std::clamp(n.value, 0.0, 1.0)));
        }
    }
    if (resizable() && sized) {
        userSize_ = size;
        applyUserSizeToEditor();
    }
    requestRescan(CLAP_PARAM_RESCAN_VALUES);
}

// The other slot's snapshot text followed by its extra texts as "text." lines.
std::string Plugin::otherSlotDocument() const {
    std::string document = otherSlot_->text;
    for (const auto& [key, value] : otherSlot_->extras) {
        document += kTextPrefix;
        document += key;
        document += '=';
        document += *value;
        document += '\n';
    }
    return document;
}

// The reverse of otherSlotDocument. The text is kept as it stands and only
// parsed when the slot is applied.
Snapshot Plugin::snapshotFromDocument(std::string_view document) const {
    const Snapshot base = takeSnapshot();
    Snapshot slot;
    size_t begin = 0;
    while (begin <= document.size()) {
        size_t end = document.find('\n', begin);
        if (end == std::string_view::npos) end = document.size();
        const std::string_view line = document.substr(begin, end - begin);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && isTextKey(line.substr(0, eq))) {
            const std::string_view key = line.substr(kTextPrefix.size(), eq - kTextPrefix.size());
            slot.extras.emplace_back(std::string(key), shareText(&base, key, line.substr(eq + 1)));
        } else if (end < document.size() || !line.empty()) {
            slot.text += line;
            slot.text += '\n';
        }
        begin = end + 1;
    }
    return slot;
}

}  // namespace kit
