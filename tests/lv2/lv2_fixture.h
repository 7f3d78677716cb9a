// The built bundle build/dorv.lv2 in our lilv host, one world per test
// program (the module stays loaded, as hosts keep it).
#pragma once

#include "lilv_host.h"

#include <gtest/gtest.h>

namespace lv2test {

inline constexpr const char* kUri = "https://tolvo.audio/dorv";
inline constexpr double kRate = 48000;

inline World& world() {
    static World* w = new World(DORV_LV2_BUNDLE);
    return *w;
}

inline const LilvPlugin* dorv() {
    const LilvPlugin* p = world().plugin(kUri);
    if (!p) ADD_FAILURE() << "no " << kUri << " in " << DORV_LV2_BUNDLE;
    return p;
}

// The value of `key` in a state text, or empty.
inline std::string stateValue(const std::string& text, const std::string& key) {
    const std::string line = "\n" + key + "=";
    const size_t at = text.find(line);
    if (at == std::string::npos) return "";
    const size_t from = at + line.size();
    return text.substr(from, text.find('\n', from) - from);
}

}  // namespace lv2test
