// The preset library on disk and presets by name.
#include "kit/presets/preset_library.h"
#include "test_product.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace settingstest;
namespace fs = std::filesystem;

// Reads in binary mode, so carriage returns and line feeds reach the comparisons as the bytes on
// disk. A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, since an ofstream makes a file but no folder. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before the caller
// goes on. An existing file is overwritten.
void writeFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
    // The order is by byte, capitals first. Subfolders are named too but not entered, so a
    // leftover of either kind shows up.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets or clears environment variables for one scope.
class Environment {
  public:
    // A null value unsets the variable while "" sets it to an empty text; the tests use both. Give
    // each name once: the destructor restores from front to back, so a repeated name would end up
    // with the first new value instead of the one it had before.
    Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) {
            const char* old = std::getenv(name);
            // Copies the old value into a string before setenv or unsetenv runs, because either
            // may invalidate the pointer from getenv. An empty optional means the variable was
            // unset, so the destructor unsets it again rather than leaving it empty.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

  private:
    // Names are kept as bare pointers, so they must outlive the object; string literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The Windows rule is tested in tests/windows/.
#ifndef _WIN32
TEST(PresetFolder, ResolvedFromTheEnvironmentInOrder) {
    // Read before a row changes TMPDIR, and kept in a named string because one row of the table
    // points into it.
    const std::string tmp = fs::temp_directory_path().string();
    struct Case {
        const char *presets, *appData, *dataHome, *home, *tmp;
        std::string vendor, expected;
    };
    // Going down the rows, the stronger sources drop out: KIT_PRESETS, which takes no vendor
    // folder, then APPDATA, XDG_DATA_HOME, HOME with .local/share, and TMPDIR. An empty
    // KIT_PRESETS counts as unset and a relative XDG_DATA_HOME is passed over. When TMPDIR names
    // no existing folder either, the result is an empty path.
    const Case cases[] = {
        {"/p", "/a", "/x", "/h", "", "Tolvo", "/p/io.tvq.dorv"},
        {nullptr, "/a", "/x", "/h", "", "Tolvo", "/a/Tolvo/io.tvq.dorv"},
        {"", "/a", "/x", "/h", "", "vrm", "/a/vrm/kit/io.tvq.dorv"},
        {nullptr, nullptr, "/x", "/h", "", "Tolvo", "/x/Tolvo/io.tvq.dorv"},
        {nullptr, nullptr, "relative", "/h", "", "Tolvo", "/h/.local/share/Tolvo/io.tvq.dorv"},
        {nullptr, nullptr, nullptr, "/h", "", "Acme", "/h/.local/share/Tolvo/io.tvq.dorv"},
        {nullptr, nullptr, nullptr, nullptr, tmp.c_str(), "Tolvo",
         (fs::path(tmp) / "Tolvo/io.tvq.dorv").string()},
        {nullptr, nullptr, nullptr, nullptr, "/no/such/folder", "Tolvo", ""},
    };
    for (const Case& c : cases) {
        // Built anew for each row and destroyed at the end of the pass, so no row sees the
        // variables of the one before.
        Environment env{{"KIT_PRESETS", c.presets},
                        {"APPDATA", c.appData},
                        {"XDG_DATA_HOME", c.dataHome},
                        {"HOME", c.home},
                        {"TMPDIR", c.tmp}};
        EXPECT_EQ(kit::resolvePresetFolder(kit::presetVendorLabel(c.vendor), "io.tvq.dorv"),
                  fs::path(c.expected))
            << c.expected;
    }
}

TEST(PresetFolder, WithoutAnyFolderNothingIsListedOrSaved) {
    // Has to stay in force for the whole test, as the product looks for its folder on first use
    // and not in its constructor.
    Environment env{{"KIT_PRESETS", nullptr},
                    {"APPDATA", nullptr},
                    {"XDG_DATA_HOME", nullptr},
                    {"HOME", nullptr},
                    {"TMPDIR", "/no/such/folder"}};
    kithost::Host host;
    Product product(host.clap());
    EXPECT_TRUE(product.presets().folder().empty());
    // The factory presets need no folder, so they are still listed here and still load below.
    EXPECT_EQ(product.presetNames(), (std::vector<std::string>{"Bright", "Dark"}));
    EXPECT_FALSE(product.savePreset("Mine"));
    product.presets().setFavourite("Dark", true);
    EXPECT_TRUE(product.loadPreset("Dark"));
    EXPECT_FALSE(product.loadPreset("Mine"));
}

#endif

TEST(PresetFolder, ResolvedAndReadOnFirstUseNotAtConstruction) {
    PresetFolder first;
    kithost::Host host;
    Product product(host.clap());
    // The folder and favourites in force when the library is first used count.
    PresetFolder second;
    writeFile(second.folder() / "favourites.list", "Dark\n");
    // This is the first use: the folder is settled here, and the star counts although its list was
    // written after the product was built.
    EXPECT_EQ(product.presets().folder(), second.folder());
    EXPECT_TRUE(product.presets().isFavourite("Dark"));
}

TEST(PresetNames, CleanedToOnePlainFileName) {
    struct Case {
        std::string name, clean;
    };
    // Separators, reserved characters, control bytes and bytes outside ASCII are dropped first,
    // then spaces and dots are trimmed from both ends. The order matters: "../../etc/passwd"
    // becomes "....etcpasswd" and then "etcpasswd", while trimming first would leave dots in
    // front. Dots and spaces inside a name stay.
    const Case cases[] = {
        {" My/Pre?set. ", "MyPreset"},
        {"<a>:b\"c|d*e\\f", "abcdef"},
        {"..", ""},
        {" . . .", ""},
        {"\x01\x7f\xc3\xa9\t", ""},
        {"../../etc/passwd", "etcpasswd"},
        {"/abs/path", "abspath"},
        {"a..b", "a..b"},
        {".hidden.", "hidden"},
        {"Keep = this", "Keep = this"},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::cleanPresetName(c.name), c.clean) << c.name;
}

TEST(Presets, SavingCleansTheNameAndLoadsBack) {
    PresetFolder folder;
    kithost::Host host;
    Product product(host.clap());
    product.setValue(kAmount, 12.25);
    product.note = "mine";
    ASSERT_TRUE(product.savePreset(" My/Pre?set. "));
    EXPECT_EQ(product.currentPresetName(), "MyPreset");
    EXPECT_FALSE(product.canUndo()) << "saving is no change";
    EXPECT_EQ(filesIn(folder.folder()), std::vector<std::string>{"MyPreset.txt"});
    // A preset file holds the parameters and the product's own text, but no zoom, editor size or
    // preset name. The name comes from the file name alone.
    EXPECT_EQ(readFile(folder.folder() / "MyPreset.txt"),
              "kit-state 1\namount=12.25\nfrequency=1000\nshape=0\nbypass=0\ntext.note=mine\n");

    Product other(host.clap());
    ASSERT_TRUE(other.loadPreset("MyPreset"));
    EXPECT_EQ(other.value(kAmount), 12.25);
    EXPECT_EQ(other.note, "mine");
    EXPECT_EQ(other.currentPresetName(), "MyPreset");
    // Loading a preset is one undo step, unlike saving one or calling setValue outside beginChange
    // and endChange.
    EXPECT_EQ(other.history().undoCount(), 1u);
    ASSERT_TRUE(other.loadPreset("MyPreset"));
    EXPECT_EQ(other.history().undoCount(), 1u) << "loading the same preset again records nothing";

    // Each of these cleans to an empty name, which is refused before it can replace the current
    // preset name.
    for (std::string bad : {" .. ", "\xc3\xa9", "", "///"}) {
        EXPECT_FALSE(product.savePreset(bad)) << bad;
        EXPECT_EQ(product.currentPresetName(), "MyPreset");
    }
    EXPECT_FALSE(product.loadPreset("Missing"));
    EXPECT_FALSE(product.loadPreset(""));
    EXPECT_FALSE(product.canUndo());

    // Saving again replaces the file, leaving no temporary file behind.
    product.setValue(kAmount, 99);
    ASSERT_TRUE(product.savePreset("MyPreset"));
    EXPECT_EQ(filesIn(folder.folder()), std::vector<std::string>{"MyPreset.txt"});
    EXPECT_NE(readFile(folder.folder() / "MyPreset.txt").find("amount=99\n"), std::string::npos);
}

TEST(Presets, ListedNamesAlwaysLoadTheFileTheyName) {
    PresetFolder folder;
    const fs::path dir = folder.folder();
    const std::string text = "kit-state 1\namount=1\n";
    // A file is listed only if its name ends in exactly ".txt" and the part before that is already
    // clean. "Trail..txt" would be listed as "Trail.", which cleans to "Trail" and so would look
    // for another file.
    for (const char* name : {"b.txt", "a.b.txt", "A.txt", "X.TXT", "noext", " spaced .txt",
                             "Trail..txt", "q?.txt", "favourites.list", ".txt", "Bright.txt"})
        writeFile(dir / name, text);
    // A folder is not listed even when its name ends in ".txt", and files in subfolders are not
    // looked for.
    fs::create_directories(dir / "folder.txt");
    fs::create_directories(dir / "sub");
    writeFile(dir / "sub" / "inner.txt", text);

    kithost::Host host;
    Product product(host.clap());
    EXPECT_EQ(product.presets().userPresetNames(),
              (std::vector<std::string>{"A", "Bright", "a.b", "b"}));
    // Factory presets come first in their own order, then the user's sorted by byte. "Bright"
    // stands twice, as neither list hides the other.
    EXPECT_EQ(product.presetNames(),
              (std::vector<std::string>{"Bright", "Dark", "A", "Bright", "a.b", "b"}));
    for (const std::string& name : product.presets().userPresetNames()) {
        EXPECT_EQ(product.presets().readUserPreset(name), text) << name;
    }
    // A user file named like a factory preset is listed, but the name loads the factory one.
    ASSERT_TRUE(product.loadPreset("Bright"));
    // 80 is the factory value; the user's file of that name would have given 1.
    EXPECT_EQ(product.value(kAmount), 80);
    ASSERT_TRUE(product.loadPreset("a.b"));
    EXPECT_EQ(product.value(kAmount), 1);
}

TEST(Presets, AFileWithoutHeaderLoadsNothing) {
    PresetFolder folder;
    writeFile(folder.folder() / "Broken.txt", "amount=3\n");
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.loadPreset("Dark"));
    // The refused file must leave no trace: the amount stays at the 20 that "Dark" set, not 3, and
    // the single undo step is the one from loading "Dark".
    EXPECT_FALSE(product.loadPreset("Broken"));
    EXPECT_EQ(product.value(kAmount), 20);
    EXPECT_EQ(product.currentPresetName(), "Dark");
    EXPECT_EQ(product.history().undoCount(), 1u);
}

TEST(Presets, AnUnusableFolderListsNothingAndSavesNothing) {
    PresetFolder folder;
    // Puts a plain file at the folder's own path, so the path exists but can neither be listed nor
    // hold files.
    writeFile(folder.folder(), "a file where the folder should be");
    kithost::Host host;
    Product product(host.clap());
    EXPECT_TRUE(product.presets().userPresetNames().empty());
    std::string why;
    EXPECT_FALSE(product.savePreset("Any", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(product.currentPresetName(), "");
    // A star that cannot be written is refused, saying why, and not shown.
    why.clear();
    EXPECT_FALSE(product.presets().setFavourite("Dark", true, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(product.presets().isFavourite("Dark"));
    EXPECT_TRUE(product.loadPreset("Dark"));

    // A preset path taken by a folder: the save fails and leaves no temporary file.
    PresetFolder other;
    fs::create_directories(other.folder() / "Taken.txt");
    Product second(host.clap());
    EXPECT_FALSE(second.savePreset("Taken"));
    // A temporary file left by the failed save would appear here as a second name.
    EXPECT_EQ(filesIn(other.folder()), std::vector<std::string>{"Taken.txt"});
}

TEST(Presets, SavingCreatesAMissingFolder) {
    PresetFolder folder;
    fs::remove_all(folder.root());
    kithost::Host host;
    Product product(host.clap());
    // A folder that is not there counts as an empty one; only saving creates it.
    EXPECT_TRUE(product.presets().userPresetNames().empty());
    EXPECT_TRUE(product.savePreset("New"));
    EXPECT_EQ(product.presets().userPresetNames(), std::vector<std::string>{"New"});
}

TEST(Favourites, SharedByNameSortedAndRewrittenWithLineFeeds) {
    PresetFolder folder;
    // Mixes both line endings, empty lines and a last line without an ending. Just the three names
    // may come out of it.
    writeFile(folder.folder() / "favourites.list", "zeta\r\n\r\nBright\n\nalpha");
    writeFile(folder.folder() / "Bright.txt", "kit-state 1\n");
    kithost::Host host;
    Product product(host.clap());
    EXPECT_EQ(product.presets().favourites(), (std::set<std::string>{"Bright", "alpha", "zeta"}));
    product.presets().setFavourite("Dark", true);
    product.presets().setFavourite("zeta", false);
    // Each change rewrites the whole list, so the old carriage returns and empty lines are gone,
    // and the last name now ends in a line feed too.
    EXPECT_EQ(readFile(folder.folder() / "favourites.list"), "Bright\nDark\nalpha\n");

    const std::vector<kit::PresetEntry> entries = product.presetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].favourite);  // factory Bright
    EXPECT_TRUE(entries[1].favourite);  // factory Dark
    EXPECT_EQ(entries[2].category, "User");
    EXPECT_TRUE(entries[2].favourite);  // user Bright shares the star

    // A product that has set no star itself has to find "Dark" in the file, which shows the change
    // reached the disk.
    Product fresh(host.clap());
    EXPECT_TRUE(fresh.presets().isFavourite("Dark"));
    EXPECT_EQ(filesIn(folder.folder()),
              (std::vector<std::string>{"Bright.txt", "favourites.list"}));
}

TEST(Browser, CategoriesAndFilters) {
    const std::vector<kit::PresetEntry> entries = {
        {"Zap One", "Laser", true}, {"Thud", "Drums", false}, {"zapper", "User", false},
        {"Soft", "Laser", false},   {"Kick", "Drums", true},
    };
    // Categories keep the order in which they first appear and are named once, with no sorting.
    EXPECT_EQ(kit::presetCategories(entries), (std::vector<std::string>{"Laser", "Drums", "User"}));
    struct Case {
        kit::PresetFilter filter;
        std::vector<std::string> names;
    };
    // A filter holds the search text, the category and whether only favourites pass; an entry must
    // meet all three. Empty texts let everything through. The search ignores case, so "ZAP" finds
    // "zapper", and the entries keep their order.
    const Case cases[] = {
        {{}, {"Zap One", "Thud", "zapper", "Soft", "Kick"}},
        {{"ZAP", "", false}, {"Zap One", "zapper"}},
        {{"drum", "", false}, {"Thud", "Kick"}},  // found in the category
        {{"zap", "Laser", false}, {"Zap One"}},
        {{"", "laser", false}, {}},  // categories compare exactly
        {{"", "", true}, {"Zap One", "Kick"}},
        {{"k", "Drums", true}, {"Kick"}},
        {{"nothing", "", false}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const kit::PresetEntry& e : kit::filterPresets(entries, c.filter))
            names.push_back(e.name);
        EXPECT_EQ(names, c.names) << c.filter.search << "/" << c.filter.category;
    }
}

}  // namespace
