/*
 * Opens real shared objects through PluginLibrary::open and checks both outcomes: a null result
 * with an error text for unusable files, and descriptors and factories for a usable one. The
 * PROBE_ paths name builds of the probe plug-in, each made to fail at a different stage of opening
 * or to pass them all. The last test reads call counters through a symbol that the probe itself
 * exports.
 */
#include "host/library.h"
#include "host/shared_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kithost {
namespace {

TEST(PluginLibrary, UnusableFilesGiveOneClearLine) {
    struct Case {
        std::string path;
        std::string mentions;
        bool systemFile = false;  // checked only where it exists
    };
    const Case cases[] = {
        {"/no/such/dir/missing.clap", "No such file"},
        {__FILE__, "cannot load"},  // not a shared object at all
#ifdef _WIN32
        {"C:/windows/system32/kernel32.dll", "exports no clap_entry", true},
#else
        {"/lib/x86_64-linux-gnu/libm.so.6", "exports no clap_entry", true},
#endif
        {PROBE_OLD_VERSION_PATH, "speaks CLAP 0.9.0"},
        {PROBE_INIT_FAILS_PATH, "clap_entry.init refused"},
        {PROBE_NO_FACTORY_PATH, "no usable plug-in factory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The Linux path fits one architecture and directory layout, so a system without the file
        // passes over this case instead of failing on another message.
        if (c.systemFile && !std::filesystem::exists(c.path)) continue;
        std::string error;
        EXPECT_EQ(PluginLibrary::open(c.path, &error), nullptr);
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // A line break at the very end fails here too.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(PluginLibrary::open("/no/such/file.clap", nullptr), nullptr);
}

TEST(PluginLibrary, ListsThePlugInsOfAGoodFile) {
    std::string error;
    auto library = PluginLibrary::open(PROBE_PATH, &error);
    ASSERT_NE(library, nullptr) << error;
    const clap_version v = library->entryVersion();
    EXPECT_EQ(v.major, 1u);
    EXPECT_EQ(v.minor, 2u);
    EXPECT_EQ(v.revision, 6u);
    ASSERT_EQ(library->pluginCount(), 1u);
    ASSERT_NE(library->descriptor(0), nullptr);
    EXPECT_STREQ(library->descriptor(0)->id, "kit.test.probe");
    EXPECT_EQ(library->descriptor(1), nullptr);
    // Pointers are compared, not ids: both lookups must hand out the same descriptor object.
    EXPECT_EQ(library->descriptorById("kit.test.probe"), library->descriptor(0));
    EXPECT_EQ(library->descriptorById("kit.test.other"), nullptr);
    EXPECT_EQ(library->findFactory(CLAP_PLUGIN_FACTORY_ID), library->factory());
    EXPECT_EQ(library->findFactory("clap.no-such-factory"), nullptr);
}

// The entry is initialised once per open and deinitialised exactly when init
// succeeded. The test keeps the file loaded itself to read the probe's counts
// after the library is gone.
TEST(PluginLibrary, PairsEntryInitWithDeinit) {
    struct Case {
        const char* path;
        bool opens;
        int deinits;
    };
    // With no factory the entry's init has already succeeded, so the refused open still owes one
    // deinit; after a refused init it owes none.
    const Case cases[] = {
        {PROBE_PATH, true, 1},
        {PROBE_INIT_FAILS_PATH, false, 0},
        {PROBE_NO_FACTORY_PATH, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        void* pin = openSharedObject(c.path, &why);
        ASSERT_NE(pin, nullptr) << why;
        // The cast must match the signature of probe_entry_counts in the probe; the compiler
        // cannot check it.
        auto counts = reinterpret_cast<void (*)(int*, int*)>(findSymbol(pin, "probe_entry_counts"));
        ASSERT_NE(counts, nullptr);
        // Earlier opens in this process may have left the counters above zero, so only differences
        // are compared.
        int init0 = 0, deinit0 = 0;
        counts(&init0, &deinit0);

        std::string error;
        // The returned library is a temporary, gone at the end of this statement, so the good
        // file's deinit shows in the counts below.
        EXPECT_EQ(PluginLibrary::open(c.path, &error) != nullptr, c.opens) << error;

        int init = 0, deinit = 0;
        counts(&init, &deinit);
        EXPECT_EQ(init - init0, 1);
        EXPECT_EQ(deinit - deinit0, c.deinits);
        closeSharedObject(pin);
    }
}

}  // namespace
}  // namespace kithost
