// One recorded setting of a plug-in: its parameters as a state text, the
// product's extra texts and the preset name it came from. Extra texts are
// shared immutable strings, so neighbouring snapshots whose texts did not
// change hold (and cost) them once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

struct Snapshot {
    using SharedText = std::shared_ptr<const std::string>;

    std::string text;  // the header and one line per parameter
    std::vector<std::pair<std::string, SharedText>> extras;
    std::string presetName;
};

// `value` as a shared text: the base's own string when the base holds the
// same key with an equal value, else a new one.
inline Snapshot::SharedText shareText(const Snapshot* base, std::string_view key,
                                      std::string_view value) {
    if (base) {
        for (const auto& [baseKey, baseValue] : base->extras)
            if (baseKey == key && *baseValue == value) return baseValue;
    }
    return std::make_shared<const std::string>(value);
}

// Equal extras: same count and, position by position, the same key and value.
inline bool sameExtras(const Snapshot& a, const Snapshot& b) {
    if (a.extras.size() != b.extras.size()) return false;
    for (size_t i = 0; i < a.extras.size(); ++i) {
        const auto& [keyA, valueA] = a.extras[i];
        const auto& [keyB, valueB] = b.extras[i];
        if (keyA != keyB) return false;
        if (valueA != valueB && *valueA != *valueB) return false;
    }
    return true;
}

// The same setting; the preset name does not count.
inline bool sameSetting(const Snapshot& a, const Snapshot& b) {
    return a.text == b.text && sameExtras(a, b);
}

}  // namespace kit
