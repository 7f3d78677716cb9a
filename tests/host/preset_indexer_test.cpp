// The host library's preset indexer against the probe's provider, which
// breaks the preset discovery rules on purpose.
#include "host/preset_indexer.h"
#include "host/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kithost::PluginLibrary;
using kithost::PresetIndexer;

TEST(PresetIndexer, NotesEachRuleTheProviderBreaks) {
    std::string error;
    auto library = PluginLibrary::open(PROBE_PATH, &error);
    ASSERT_NE(library, nullptr) << error;
    ASSERT_EQ(PresetIndexer::providers(*library).size(), 1u);
    EXPECT_EQ(PresetIndexer::open(*library, "no.such.provider", &error), nullptr);
    EXPECT_NE(error, "");
    auto indexer = PresetIndexer::open(*library, "kit.test.probe.presets", &error);
    ASSERT_NE(indexer, nullptr) << error;

    // The location of the wrong form is refused; the good one is kept.
    ASSERT_EQ(indexer->locations().size(), 1u);
    EXPECT_EQ(indexer->locations()[0].name, "Inside");
    const kithost::PresetMetadata found = indexer->crawl();
    ASSERT_EQ(found.presets.size(), 1u);
    EXPECT_EQ(found.presets[0].name, "Keyless");
    EXPECT_EQ(found.presets[0].features, std::vector<std::string>{"bass"});
    EXPECT_EQ(found.presets[0].flags, uint32_t(KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE));
    EXPECT_EQ(indexer->fileTypes().size(), 1u);  // the late declaration is not taken
    EXPECT_EQ(indexer->violations(),
              (std::vector<std::string>{"declare_location: location \"Inside with a path\" of "
                                        "the wrong form",
                                        "add_feature before begin_preset",
                                        "a preset of the plug-in without name or load key",
                                        "declare_filetype outside init"}));
}

}  // namespace
