// The LV2 bundle's presets are written from a list of factory preset names
// (CLAP lets a host load a preset by name, not list them): the list names
// every factory preset of the effect, in its order.
#include "vrm/dorv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Lv2Presets, TheBundlesListNamesEveryFactoryPreset) {
    std::vector<std::string> listed;
    for (std::string rest = DORV_LV2_PRESETS;;) {
        const size_t bar = rest.find('|');
        listed.push_back(rest.substr(0, bar));
        if (bar == std::string::npos) break;
        rest.erase(0, bar + 1);
    }
    std::vector<std::string> factory;
    for (const kit::FactoryPreset& p : vrm::Dorv(nullptr).factoryPresets())
        factory.emplace_back(p.name);
    EXPECT_EQ(listed, factory);
}

}  // namespace
