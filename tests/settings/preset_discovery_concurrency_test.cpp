// Hosts index presets on background threads, several providers at once,
// while the plug-in loads presets on the main thread. Run under
// ThreadSanitizer, this shows that the providers share nothing they change.
#include "support/dorv.h"
#include "support/scratch.h"

#include "host/preset_indexer.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// What a crawl found, in a form two crawls can be compared by.
std::vector<std::string> summary(const kithost::PresetMetadata& found) {
    std::vector<std::string> lines;
    for (const auto& p : found.presets)
        lines.push_back(p.name.value_or("") + " " + std::to_string(p.flags.value_or(0)));
    for (const auto& e : found.errors) lines.push_back(e);
    return lines;
}

TEST(PresetDiscoveryThreads, ProvidersCrawlSideBySideWhileThePlugInLoads) {
    const auto root = testsupport::scratchFolder("dorv-discovery-threads", "presets");
    const testsupport::Env env("KIT_PRESETS", root.string());
    std::filesystem::create_directories(root / "io.tvq.dorv");
    for (const char* name : {"One", "Two", "Three"})
        std::ofstream(root / "io.tvq.dorv" / (std::string(name) + ".txt"))
            << "kit-state 1\namount=20\n";
    std::ofstream(root / "io.tvq.dorv" / "favourites.list") << "Two\n";

    std::string error;
    auto first = kithost::PresetIndexer::open(dorvtest::library(), "io.tvq.dorv.presets", &error);
    ASSERT_NE(first, nullptr) << error;
    const std::vector<std::string> expected = summary(first->crawl());
    ASSERT_EQ(expected.size(), 18u);

    std::atomic<int> mismatches{0};
    std::vector<std::thread> indexers;
    for (int t = 0; t < 4; ++t) {
        indexers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                std::string why;
                auto indexer =
                    kithost::PresetIndexer::open(dorvtest::library(), "io.tvq.dorv.presets", &why);
                if (!indexer || summary(indexer->crawl()) != expected) ++mismatches;
            }
        });
    }
    dorvtest::Dorv dorv;
    const auto* load = dorv->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(load, nullptr);
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(load->from_location(dorv->plugin(), KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                        nullptr, i % 2 ? "Laser" : "Two"));
    }
    for (std::thread& t : indexers) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
