// Preset discovery on the built dorv.clap, through our host's indexer: what a
// host's preset browser learns of Dorv's presets, that each of them loads
// through "clap.preset-load", and that files which are no presets (too large,
// oddly named) are refused without harm, the same way by every path.
#include "support/dorv.h"
#include "support/scratch.h"

#include "host/preset_indexer.h"
#include "kit/state/text_limits.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dorvtest::Dorv;
using dorvtest::library;
using kithost::PresetIndexer;
using kithost::PresetInfo;
using kithost::PresetMetadata;

// Discovery's metadata() and the plug-in's from_location both take these kinds, so a test can hand
// one value to both and compare the answers.
constexpr uint32_t kFile = KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE;
constexpr uint32_t kPlugin = KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
// The flags are bits joined with |, as in kUser | kFavourite. The tests compare the whole value
// with ==, so a bit too many fails as surely as a missing one.
constexpr uint32_t kFactory = KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT;
constexpr uint32_t kUser = KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT;
constexpr uint32_t kFavourite = KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE;

// Name and feature of each factory preset, in the order a crawl must report them. The order and
// the count of 15 both matter: the tests compare by index, and the first user preset is expected
// at index 15. A new factory preset needs a row here and a shift of the indices 15 and 16 used
// below.
const std::pair<const char*, const char*> kFactoryPresets[] = {
    {"Laser", "Laser"},         {"Pew Pew", "Laser"},     {"Blaster", "Laser"},
    {"Space Chirp", "Laser"},   {"Kick Zap", "Drums"},    {"Thud Drop", "Drums"},
    {"Snare Smear", "Drums"},   {"Clap Spray", "Drums"},  {"Hat Ripple", "Drums"},
    {"Riser", "Effects"},       {"Dub Drop", "Effects"},  {"Spring Boing", "Effects"},
    {"Subtle Phase", "Subtle"}, {"Soft Focus", "Subtle"}, {"Transient Blur", "Subtle"},
};

// u8string() gives UTF-8 on each platform, but as char8_t in C++20, so the bytes are copied into a
// plain std::string. path.string() would use the platform's own narrow encoding instead, which on
// Windows need not be UTF-8.
std::string utf8(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

// Replaces the file if it exists. Binary mode keeps carriage returns and zero bytes as given, and
// the temporary stream closes at the end of its statement, so the bytes can be read back once this
// returns.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file under `root` with its bytes: what "nothing written" compares.
std::map<std::string, std::string> contents(const fs::path& root) {
    // The map sorts by path, so two listings compare equal whatever order the directory iterator
    // took. Folders get an entry of their own, so a new empty folder counts as a change too.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[utf8(entry.path())] =
            entry.is_regular_file() ? testsupport::readFile(entry.path()) : "(folder)";
    return files;
}

// Dorv's user presets in a scratch KIT_PRESETS for each test.
class PresetDiscovery : public ::testing::Test {
  protected:
    // ASSERT macros need a void function, so a failed open is only recorded here and null is
    // returned; callers must assert on the result before they use it. Tests that expect the user
    // folder as a location write files into it before this call.
    std::unique_ptr<PresetIndexer> indexer() {
        std::string error;
        auto opened = PresetIndexer::open(library(), "io.tvq.dorv.presets", &error);
        EXPECT_NE(opened, nullptr) << error;
        return opened;
    }
    // The saved state as text, to compare before and after a load or between two instances. It
    // holds the preset's name as well as the values, so a wrong name shows up as a difference.
    std::string state(const Dorv& dorv) const {
        const auto saved = dorv->saveState();
        return saved ? std::string(saved->begin(), saved->end()) : "";
    }
    // A file goes by its path with a null key, a preset of the plug-in by its key with a null
    // location. A missing extension gives false just like a refusal, so tests of refusals also
    // look at the error the host was told.
    bool load(const Dorv& dorv, uint32_t kind, const char* location, const char* key) const {
        const auto* ext = dorv->extension<kit_clap_plugin_preset_load>(KIT_CLAP_EXT_PRESET_LOAD);
        return ext && ext->from_location(dorv->plugin(), kind, location, key);
    }

    // Members are initialised in the order they are declared, so root must stay ahead of folder
    // and env, which are built from it.
    const fs::path root = testsupport::scratchFolder("dorv-discovery", "presets");
    // Only a path: the folder comes into being with the first write() into it. The test without a
    // user folder depends on that.
    const fs::path folder = root / "io.tvq.dorv";
    testsupport::Env env{"KIT_PRESETS", root.string()};
};

TEST_F(PresetDiscovery, OneProviderUnderBothFactoryIds) {
    const void* factory = library().findFactory(KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID);
    ASSERT_NE(factory, nullptr);
    // The same pointer is expected, not just an equal list, so a host that asks by the
    // compatibility id reaches the very same factory.
    EXPECT_EQ(library().findFactory(KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factory);
    const auto providers = PresetIndexer::providers(library());
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_STREQ(providers[0]->id, "io.tvq.dorv.presets");
    EXPECT_STREQ(providers[0]->name, "Dorv presets");
    EXPECT_STREQ(providers[0]->vendor, "Tolvo");
    EXPECT_EQ(providers[0]->clap_version.major, 1u);
    EXPECT_EQ(providers[0]->clap_version.minor, 2u);
    std::string error;
    // This is the plug-in's id without the provider's ".presets" ending; it must not open a
    // provider.
    EXPECT_EQ(PresetIndexer::open(library(), "io.tvq.dorv", &error), nullptr);
}

TEST_F(PresetDiscovery, ListsTheFactoryPresetsInOrderAndTouchesNoFile) {
    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    ASSERT_EQ(dorv->fileTypes().size(), 1u);
    EXPECT_EQ(dorv->fileTypes()[0].name, "Dorv preset");
    EXPECT_EQ(dorv->fileTypes()[0].extension, "txt");
    // No user folder yet: only the plug-in's own location, and none is made.
    ASSERT_EQ(dorv->locations().size(), 1u);
    EXPECT_EQ(dorv->locations()[0].kind, kPlugin);
    EXPECT_EQ(dorv->locations()[0].flags, kFactory);
    EXPECT_FALSE(dorv->locations()[0].location);

    const PresetMetadata found = dorv->crawl();
    EXPECT_TRUE(found.ok);
    EXPECT_TRUE(found.errors.empty());
    // A fatal check, because the loop below uses the index of a found preset in kFactoryPresets as
    // well.
    ASSERT_EQ(found.presets.size(), std::size(kFactoryPresets));
    for (size_t i = 0; i < found.presets.size(); ++i) {
        const PresetInfo& p = found.presets[i];
        SCOPED_TRACE(kFactoryPresets[i].first);
        // The fields are optionals: one that was never reported compares unequal to the expected
        // text, so this also checks that it is there.
        EXPECT_EQ(p.name, kFactoryPresets[i].first);
        EXPECT_EQ(p.loadKey, kFactoryPresets[i].first);
        EXPECT_EQ(p.features, std::vector<std::string>{kFactoryPresets[i].second});
        EXPECT_EQ(p.pluginIds, (std::vector<kithost::PresetPluginId>{{"clap", "io.tvq.dorv"}}));
        EXPECT_EQ(p.flags, kFactory);
    }
    EXPECT_TRUE(dorv->violations().empty());
    // Neither the crawl nor opening the provider may create the user folder, so the scratch root
    // is still empty.
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(PresetDiscovery, ListsTheUserPresetsTheBrowserLists) {
    write(folder / "Mine.txt", "kit-state 1\namount=12\n");
    write(folder / "a.b.txt", "kit-state 1\namount=34\nfrequency=3000\n");
    write(folder / "Caps.TXT", "kit-state 1\n");          // not listed: the extension's case
    write(folder / "sub" / "Deep.txt", "kit-state 1\n");  // not listed: in a sub-folder
    write(folder / " Spaced.txt", "kit-state 1\n");       // not listed: not a clean name
    // Crawling the factory presets reads no favourites: "Laser" stays unmarked.
    write(folder / "favourites.list", "Mine\r\nLaser\n");

    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    ASSERT_EQ(dorv->locations().size(), 2u);
    EXPECT_EQ(dorv->locations()[1].kind, kFile);
    EXPECT_EQ(dorv->locations()[1].flags, kUser);
    // Asks whether both paths lead to the same folder, so a different spelling of the path, or a
    // link in it, does not fail the test.
    EXPECT_TRUE(fs::equivalent(dorv->locations()[1].location.value_or(""), folder));

    const auto before = contents(root);
    const PresetMetadata found = dorv->crawl();
    ASSERT_EQ(found.presets.size(), std::size(kFactoryPresets) + 2);
    // This is "Laser", which the favourites file names; plain equality shows that the favourite
    // bit is not set.
    EXPECT_EQ(found.presets[0].flags, kFactory);
    // The 15 factory presets take indices 0 to 14. "M" is 0x4D and "a" is 0x61, so "Mine" comes
    // before "a.b"; an order that ignores case would swap them.
    const PresetInfo& mine = found.presets[15];  // byte order, as the browser sorts
    const PresetInfo& dotted = found.presets[16];
    // Only the last extension is taken off: "a.b.txt" becomes "a.b", not "a".
    EXPECT_EQ(dotted.name, "a.b");
    EXPECT_EQ(dotted.flags, kUser);
    EXPECT_EQ(mine.name, "Mine");
    // The favourites line ends in a carriage return and a line feed, so the star also shows that
    // the carriage return is not read as part of the name.
    EXPECT_EQ(mine.flags, kUser | kFavourite);
    EXPECT_EQ(mine.pluginIds, (std::vector<kithost::PresetPluginId>{{"clap", "io.tvq.dorv"}}));
    EXPECT_FALSE(mine.loadKey);
    EXPECT_TRUE(fs::equivalent(mine.location.value_or(""), folder / "Mine.txt"));
    // The two .txt files the browser does not list: one error each.
    EXPECT_FALSE(found.ok);
    EXPECT_EQ(found.errors.size(), 2u);
    EXPECT_TRUE(dorv->violations().empty());
    EXPECT_EQ(contents(root), before);
}

TEST_F(PresetDiscovery, EveryListedPresetLoadsAsItDoesByName) {
    write(folder / "Mine.txt", "kit-state 1\namount=12\npinch=3\n");
    write(folder / "a.b.txt", "kit-state 1\namount=34\nfrequency=3000\n");
    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    const PresetMetadata found = dorv->crawl();
    ASSERT_EQ(found.presets.size(), std::size(kFactoryPresets) + 2);

    // Both instances live through the whole loop and load the same presets in the same order, one
    // as discovery describes them and one by name. Their states must agree after each step.
    Dorv listed, byName;
    for (const PresetInfo& p : found.presets) {
        SCOPED_TRACE(p.name.value_or("?"));
        // The reports add up in the host, and the comparison below expects exactly one, so the
        // last round's are dropped first.
        listed.host.clearCalls();
        const char* location = p.location ? p.location->c_str() : nullptr;
        const char* key = p.loadKey ? p.loadKey->c_str() : nullptr;
        ASSERT_TRUE(load(listed, p.kind, location, key));
        // The plug-in's own location takes the names of user presets too, not only factory names,
        // so this works for each entry found.
        ASSERT_TRUE(load(byName, kPlugin, nullptr, p.name->c_str()));
        EXPECT_EQ(state(listed), state(byName));
        // The host hears what was loaded: a preset of the plug-in by its key, a file by its path.
        const std::vector<kithost::PresetLoadReport> report{{p.kind, p.location, p.loadKey, {}, 0}};
        EXPECT_EQ(listed.host.calls().presetLoads, report);
        EXPECT_TRUE(listed.host.calls().threadViolations.empty());
    }
    // "a.b" is the last preset in the list, so its name is what the state holds now. The line
    // feeds on both sides make the search match a whole line.
    EXPECT_NE(state(listed).find("\ntext.kit.preset=a.b\n"), std::string::npos);
}

TEST_F(PresetDiscovery, RefusesWhatIsNoPresetAndWritesNothing) {
    write(folder / "Damaged.txt", "kit-stat");
    // The explicit length of 16 keeps the zero bytes; without it the string would end at the first
    // of them, after 8 bytes.
    write(folder / "Foreign.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write(folder / "Empty.txt", "");
    // It begins as a valid preset and has 1,048,576 filler bytes after those first 21, so it is
    // the size that has to stop it.
    write(folder / "Huge.txt", "kit-state 1\namount=5\n" + std::string(1 << 20, '#'));
    write(folder / "Caps.TXT", "kit-state 1\n");
    write(folder / "sub" / "Deep.txt", "kit-state 1\n");
    write(root / "Outside.txt", "kit-state 1\n");
    write(folder / "favourites.list", "Damaged\n");
    struct Case {
        const char* what;
        uint32_t kind;
        std::optional<fs::path> file;
        bool loadRefuses;  // "clap.preset-load" refuses it too
    };
    // The three cases with false are well-formed preset files in places or under names the browser
    // does not list. Discovery must refuse them; for loading, the test asks nothing.
    const Case cases[] = {
        {"damaged", kFile, folder / "Damaged.txt", true},
        {"foreign", kFile, folder / "Foreign.txt", true},
        {"empty", kFile, folder / "Empty.txt", true},
        {"oversized", kFile, folder / "Huge.txt", true},
        {"missing", kFile, folder / "Missing.txt", true},
        {"a folder", kFile, folder / "sub", true},
        {"extension in capitals", kFile, folder / "Caps.TXT", false},
        {"in a sub-folder", kFile, folder / "sub" / "Deep.txt", false},
        {"outside the folder", kFile, root / "Outside.txt", false},
        {"no path", kFile, std::nullopt, true},
        {"unknown kind", 9, folder / "Damaged.txt", true},
    };
    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    Dorv plugin;
    // One instance serves all cases and is compared with this first state each time, so a refused
    // load that changed even one value is noticed.
    const std::string untouched = state(plugin);
    const auto before = contents(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The string needs a name of its own because location points into it. A case without a
        // file passes null, not an empty path.
        const std::string path = c.file ? utf8(*c.file) : "";
        const char* location = c.file ? path.c_str() : nullptr;
        const PresetMetadata found = dorv->metadata(c.kind, location);
        EXPECT_FALSE(found.ok);
        EXPECT_TRUE(found.presets.empty());
        ASSERT_EQ(found.errors.size(), 1u);
        EXPECT_NE(found.errors[0], "");
        // The message has to fit on one line.
        EXPECT_EQ(found.errors[0].find('\n'), std::string::npos);
        if (!c.loadRefuses) continue;
        plugin.host.clearCalls();
        EXPECT_FALSE(load(plugin, c.kind, location, nullptr));
        EXPECT_EQ(state(plugin), untouched);
        const auto& reports = plugin.host.calls().presetLoads;
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].error.value_or(""), "");
    }
    EXPECT_TRUE(dorv->violations().empty());
    EXPECT_EQ(contents(root), before);
}

// A preset file of `size` bytes that begins as a preset; sparse past its text.
void writeSized(const fs::path& file, uintmax_t size) {
    // The text is 22 bytes long and resize_file fills the rest with zeros, so a file at the limit
    // must still load with amount 77 despite the zeros behind it. A size below 22 would cut the
    // text.
    write(file, "kit-state 1\namount=77\n");
    fs::resize_file(file, size);
}

// Loading by name (as the editor's browser and bar do), loading the file, and
// discovery all take the file at the limit and refuse one byte more.
TEST_F(PresetDiscovery, OneSizeLimitForEveryWayAPresetFileIsRead) {
    struct Case {
        const char* name;
        uintmax_t size;
        bool loads;
    };
    const Case cases[] = {
        {"Limit", kit::kMaxPresetFileBytes, true},
        {"Over", kit::kMaxPresetFileBytes + 1, false},
        {"Huge", 100u << 20, false},
    };
    for (const Case& c : cases) writeSized(folder / (std::string(c.name) + ".txt"), c.size);
    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = utf8(folder / (std::string(c.name) + ".txt"));
        const PresetMetadata found = dorv->metadata(kFile, file.c_str());
        EXPECT_EQ(found.presets.size(), c.loads ? 1u : 0u);
        EXPECT_EQ(found.errors.size(), c.loads ? 0u : 1u);
        // The casts give both tuples the same type, which the braced list needs; a bare nullptr
        // would make them differ.
        for (const auto& [kind, location, key] :
             {std::tuple(kPlugin, (const char*)nullptr, c.name),
              std::tuple(kFile, file.c_str(), (const char*)nullptr)}) {
            // A new instance for each way, so that a 77 left by the load by name cannot hide a
            // failed load of the file.
            Dorv plugin;
            const std::string untouched = state(plugin);
            EXPECT_EQ(load(plugin, kind, location, key), c.loads);
            if (c.loads)
                EXPECT_EQ(*plugin->paramValue(dorvtest::kAmount), 77);
            else
                EXPECT_EQ(state(plugin), untouched);
        }
    }
}

#ifndef _WIN32  // sparse: on Windows growing a file may write every byte of it
TEST_F(PresetDiscovery, ASparseHugePresetFileIsRefusedUnread) {
    // The cast comes before the shift because 4 << 30 does not fit an int. The size is 2 to the
    // power of 32, so code that kept it in 32 bits would see 0 and let the file through.
    writeSized(folder / "Sparse.txt", uintmax_t(4) << 30);
    Dorv plugin;
    const std::string untouched = state(plugin);
    EXPECT_FALSE(load(plugin, kPlugin, nullptr, "Sparse"));
    const std::string file = utf8(folder / "Sparse.txt");
    EXPECT_FALSE(load(plugin, kFile, file.c_str(), nullptr));
    EXPECT_EQ(state(plugin), untouched);
    const auto& reports = plugin.host.calls().presetLoads;
    // Both refusals are reported, in the order of the loads, so index 1 is the load by path.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].error, "Sparse.txt: larger than 1 MiB");
}
#endif

// A file or a host's name with a line feed or an escape character never
// becomes the preset's name, which the state text would carry as lines of
// its own; the refusals and discovery's errors say so in one line.
TEST_F(PresetDiscovery, NoNameWithControlCharactersReachesTheStateText) {
    // Written unescaped into the state text, this name would add the lines "frequency=20" and
    // "amount=0", which read as values.
    const std::string injected = "Zap\nfrequency=20\namount=0";
    const std::string text = "kit-state 1\namount=77\n";
    // With this file in place, a loader that cleaned the name first and then looked for it would
    // find a preset and load it. The refusal below shows that the name is checked as it was given.
    write(folder / "Zapfrequency=20amount=0.txt", text);  // the file that name cleans to
#ifndef _WIN32  // Windows file names hold no control characters
    write(folder / (injected + ".txt"), text);
    write(folder / "Esc\x1b[31m.txt", text);
#endif
    struct Case {
        uint32_t kind;
        std::string location, key;
        std::string error;
    };
    // These cases also run on Windows, where the two files were not made, so there too the error
    // must be about the name and not about a missing file. The last name is 10,485,760 bytes long,
    // and its message must not repeat it.
    const Case cases[] = {
        {kFile, utf8(folder / (injected + ".txt")), "",
         "\"Zap\\nfrequency=20\\namount=0\": a preset name holds no control characters"},
        {kFile, utf8(folder / "Esc\x1b[31m.txt"), "",
         "\"Esc\\x1b[31m\": a preset name holds no control characters"},
        {kPlugin, "", injected,
         "\"Zap\\nfrequency=20\\namount=0\": a preset name holds no control characters"},
        {kPlugin, "", std::string(10 << 20, 'n'), "preset name longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Dorv plugin;
        const std::string untouched = state(plugin);
        // An empty string in a case stands for an argument the host does not give, and is passed
        // as null.
        EXPECT_FALSE(load(plugin, c.kind, c.location.empty() ? nullptr : c.location.c_str(),
                          c.key.empty() ? nullptr : c.key.c_str()));
        EXPECT_EQ(state(plugin), untouched);
        const auto& reports = plugin.host.calls().presetLoads;
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].error, c.error);
    }

    auto dorv = indexer();
    ASSERT_NE(dorv, nullptr);
    const PresetMetadata found = dorv->crawl();
    std::vector<std::string> names;
    for (const PresetInfo& p : found.presets)
        if (p.flags == kUser) names.push_back(p.name.value_or(""));
    // Of the files written here only this one has a name that may be listed.
    EXPECT_EQ(names, std::vector<std::string>{"Zapfrequency=20amount=0"});
#ifndef _WIN32
    // The order counts: "E" sorts before "Z". The control characters appear as escapes here as
    // well, so each error stays on one line.
    EXPECT_EQ(found.errors, (std::vector<std::string>{
                                "Esc\\x1b[31m.txt: not named as a preset file",
                                "Zap\\nfrequency=20\\namount=0.txt: not named as a preset file"}));
#endif
}

}  // namespace
