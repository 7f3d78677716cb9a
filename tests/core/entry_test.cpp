// The entry record, the factory and the descriptor, as a host sees them.
#include "support/dorv.h"

#include <clap/plugin-factory.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

using dorvtest::library;

// Walks the path a host takes into the library: entry record, factory lookup by id, descriptor,
// then creating and destroying an instance. The tests share the one library that library()
// returns, so none of them may leave it unusable for the next. Identifiers are checked with near
// misses, such as another case or a trailing space, because a lookup must match the whole string
// exactly.
TEST(Entry, ReportsClap126AndItsFactories) {
    clap_version v = library().entryVersion();
    EXPECT_EQ(v.major, 1u);
    EXPECT_EQ(v.minor, 2u);
    EXPECT_EQ(v.revision, 6u);

    EXPECT_NE(library().findFactory("clap.plugin-factory"), nullptr);
    // Preset discovery under its id and the draft's (tests/settings/preset_discovery_test.cpp).
    EXPECT_NE(library().findFactory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_NE(library().findFactory("clap.preset-discovery-factory/draft-2"), nullptr);
    for (const char* id :
         {"clap.plugin-factory-info-as-vst3/0", "clap.plugin-factory-info-as-vst3/1",
          "clap.plugin-factory-info-as-auv2.draft0", "clap.plugin-factory-info-as-aax/1",
          "org.ara-audio.ara.factory/2", "clap.plugin-factory ", "CLAP.PLUGIN-FACTORY", ""})
        EXPECT_EQ(library().findFactory(id), nullptr) << id;
}

TEST(Entry, DescriptorIsTheProducts) {
    // With a count of 1, index 0 is the sole valid one; index 1 below must give null, not a stale
    // or repeated record.
    ASSERT_EQ(library().pluginCount(), 1u);
    const clap_plugin_descriptor* d = library().descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(library().descriptor(1), nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 6u);
    EXPECT_STREQ(d->id, "io.tvq.dorv");
    EXPECT_STREQ(d->name, "Dorv");
    EXPECT_STREQ(d->vendor, "Tolvo");
    EXPECT_STRNE(d->url, "");
    EXPECT_STREQ(d->manual_url, "");
    EXPECT_STREQ(d->support_url, "");
    // DORV_VERSION comes from the build, so the descriptor cannot drift from the version being
    // built.
    EXPECT_STREQ(d->version, DORV_VERSION);
    EXPECT_STREQ(d->description, "Smears hits into zaps and laser sweeps");
    std::vector<std::string_view> features;
    // The feature list has no length; it ends at a null pointer, and without that the loop would
    // run past the array.
    for (const char* const* f = d->features; *f; ++f) features.push_back(*f);
    // Compares order as well as content, so reordering the features fails too.
    EXPECT_EQ(features, (std::vector<std::string_view>{"audio-effect", "filter", "stereo"}));
}

TEST(Entry, CreatesOnlyTheExactId) {
    const clap_plugin_factory* factory = library().factory();
    kithost::Host host;
    // Covers a longer id, a shorter one and a different case, which a prefix or case-blind
    // comparison would wrongly accept.
    for (const char* id : {"io.tvq.dorv ", "IO.TVQ.DORV", "io.tvq", "", "io.tvq.dorv2"})
        EXPECT_EQ(factory->create_plugin(factory, host.clap(), id), nullptr) << id;

    const clap_plugin* plugin = factory->create_plugin(factory, host.clap(), "io.tvq.dorv");
    ASSERT_NE(plugin, nullptr);
    // Compares pointers, not text: the instance must refer to the very record the factory hands
    // out.
    EXPECT_EQ(plugin->desc, library().descriptor(0));
    // init comes before destroy here, so the instance is torn down from its initialised state.
    EXPECT_TRUE(plugin->init(plugin));
    plugin->destroy(plugin);
}

// Ends on an init, not a deinit, so the shared library is left initialised.
TEST(Entry, InitMayRepeatAndFollowDeinit) {
    const clap_plugin_entry& entry = library().entry();
    EXPECT_TRUE(entry.init(dorvtest::kPluginPath));
    entry.deinit();
    EXPECT_TRUE(entry.init(dorvtest::kPluginPath));
    // The factory works whether or not init was called.
    EXPECT_NE(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

}  // namespace
