// The files the preset library writes, as a user's folder meets them: links,
// modes, faults, killed and racing writers, and names a user may not save.
#include "kit/presets/preset_library.h"
#include "test_product.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace settingstest;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::perms modeOf(const fs::path& path) {
    return fs::status(path).permissions();
}

// The id of a process that has ended.
pid_t deadProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(PresetFiles, SavesWriteThroughSymlinksAndKeepModes) {
    PresetFolder folder;
    const fs::path store = folder.root() / "store";
    writeFile(store / "linked", "kit-state 1\n", fs::perms(0600));
    writeFile(store / "favourites", "Hand\n", fs::perms(0640));
    writeFile(folder.folder() / "Private.txt", "kit-state 1\n", fs::perms(0600));
    fs::create_symlink("../store/linked", folder.folder() / "Linked.txt");  // relative
    fs::create_symlink(store / "favourites", folder.folder() / "favourites.list");

    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.savePreset("Linked"));
    ASSERT_TRUE(product.savePreset("Private"));
    ASSERT_TRUE(product.presets().setFavourite("Dark", true));

    EXPECT_EQ(fs::read_symlink(folder.folder() / "Linked.txt"), "../store/linked");
    EXPECT_EQ(fs::read_symlink(folder.folder() / "favourites.list"), store / "favourites");
    EXPECT_EQ(readFile(store / "linked"), product.presetText());
    EXPECT_EQ(readFile(folder.folder() / "Private.txt"), product.presetText());
    EXPECT_EQ(readFile(store / "favourites"), "Dark\nHand\n");
    EXPECT_EQ(modeOf(store / "linked"), fs::perms(0600));
    EXPECT_EQ(modeOf(folder.folder() / "Private.txt"), fs::perms(0600));
    EXPECT_EQ(modeOf(store / "favourites"), fs::perms(0640));
    // Nothing left beside the links or their targets.
    EXPECT_EQ(filesIn(folder.folder()),
              (std::vector<std::string>{"Linked.txt", "Private.txt", "favourites.list"}));
    EXPECT_EQ(filesIn(store), (std::vector<std::string>{"favourites", "linked"}));
}

// Each fault fails the save or the star with the system's reason and leaves
// every file as it was.
TEST(PresetFiles, FailedWritesSayWhyAndKeepWhatTheUserHad) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> arrange;
        std::string reason;  // for the preset and for the star
    };
    const Case cases[] = {
        {"folder is a file",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             writeFile(f, "not a folder");
         },
         "Not a directory"},
        {"folder is a dangling symlink",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             fs::create_symlink(f.parent_path() / "gone", f);
         },
         "No such file or directory"},
        {"files lead to a full disk",
         [](const fs::path& f) {
             fs::create_directories(f);
             fs::create_symlink("/dev/full", f / "Mine.txt");
             fs::create_symlink("/dev/full", f / "favourites.list");
         },
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetFolder folder;
        c.arrange(folder.folder());
        kithost::Host host;
        Product product(host.clap());
        ASSERT_TRUE(product.loadPreset("Bright"));
        std::string why;
        EXPECT_FALSE(product.savePreset("Mine", &why));
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(product.currentPresetName(), "Bright");
        why.clear();
        EXPECT_FALSE(product.presets().setFavourite("Dark", true, &why));
        EXPECT_EQ(why, c.reason);
        EXPECT_FALSE(product.presets().isFavourite("Dark"));
    }
    // The device stays a device, the links stay links.
    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);

    if (geteuid() != 0) {  // root writes into a read-only folder all the same
        PresetFolder folder;
        writeFile(folder.folder() / "favourites.list", "Hand\n");
        fs::permissions(folder.folder(), fs::perms(0555));
        kithost::Host host;
        Product product(host.clap());
        std::string why;
        EXPECT_FALSE(product.savePreset("Mine", &why));
        EXPECT_EQ(why, "Permission denied");
        EXPECT_FALSE(product.presets().setFavourite("Dark", true, &why));
        EXPECT_EQ(readFile(folder.folder() / "favourites.list"), "Hand\n");
        fs::permissions(folder.folder(), fs::perms(0755));
    }
}

// A read-only mount fails a save for root too. The mount is made in a child
// process of its own mount namespace; where that is not allowed the test is
// skipped.
TEST(PresetFiles, AReadOnlyMountSaysSoAndKeepsItsFiles) {
    PresetFolder folder;
    fs::create_directories(folder.folder());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string f = folder.folder().string();
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
            mount("tmpfs", f.c_str(), "tmpfs", 0, "size=1m") != 0)
            _exit(77);
        writeFile(folder.folder() / "favourites.list", "Hand\n");
        writeFile(folder.folder() / "Mine.txt", "kit-state 1\n");
        if (mount(nullptr, f.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(77);
        kithost::Host host;
        Product product(host.clap());
        std::string preset, star;
        const bool saved = product.savePreset("Mine", &preset);
        const bool starred = product.presets().setFavourite("Dark", true, &star);
        const std::string text = (saved ? "saved" : preset) + "\n" + (starred ? "starred" : star) +
                                 "\n" + readFile(folder.folder() / "favourites.list") +
                                 readFile(folder.folder() / "Mine.txt");
        _exit(write(report[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    close(report[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(got, "Read-only file system\nRead-only file system\nHand\nkit-state 1\n");
}

// The temporary file's name never makes a save fail where the file's own
// name fits the folder.
TEST(PresetFiles, TheLongestNameTheFolderTakesSaves) {
    PresetFolder folder;
    kithost::Host host;
    Product product(host.clap());
    const std::string longest(255 - 4, 'n');  // with ".txt", the longest file name
    ASSERT_TRUE(product.savePreset(longest));
    EXPECT_EQ(readFile(folder.folder() / (longest + ".txt")), product.presetText());
    std::string why;
    EXPECT_FALSE(product.savePreset(longest + "n", &why));
    EXPECT_EQ(why, "File name too long");
    EXPECT_EQ(product.currentPresetName(), longest);
    EXPECT_EQ(filesIn(folder.folder()), std::vector<std::string>{longest + ".txt"});
}

TEST(PresetFiles, StaleTemporariesGoAtTheNextSaveOnlyWhenTheirWriterIsGone) {
    PresetFolder folder;
    const fs::path f = folder.folder();
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(getppid());
    writeFile(f / "favourites.list", "Hand\n");
    const std::vector<std::string> stale = {
        ".favourites.list.kit-" + dead + "-0123abcd.tmp",  // its writer was killed
        ".favourites.list.81726354.tmp",                   // an older build's, an hour old
        "favourites.list.part-" + dead,                    // the standalone program's old naming
    };
    const std::vector<std::string> kept = {
        ".favourites.list.kit-" + alive + "-0123abcd.tmp",  // its writer may still be at it
        ".favourites.list.92837465.tmp",                    // recent, writer unknown
        ".favourites.list.notes",                           // not ours
        ".Other.txt.kit-" + dead + "-0123abcd.tmp",  // another file's: its own save cleans it
    };
    for (const std::string& name : stale) writeFile(f / name, "x");
    for (const std::string& name : kept) writeFile(f / name, "x");
    fs::last_write_time(f / stale[1], fs::file_time_type::clock::now() - std::chrono::hours(1));

    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.presets().setFavourite("Dark", true));
    std::vector<std::string> left = kept;
    left.push_back("favourites.list");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(filesIn(f), left);
}

// A writer killed at any moment leaves either the old file or the new one,
// whole, and its temporary files go at the next save.
TEST(PresetFiles, KilledSavesLeaveAWholeFileAndNoTemporaries) {
    PresetFolder folder;
    const fs::path list = folder.folder() / "favourites.list";
    // A hand-made line, sorted last, that makes each save long.
    const std::string big(4 << 20, 'z');
    writeFile(list, big + "\n");
    for (int kill = 0; kill < 8; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kithost::Host host;
            Product product(host.clap());
            for (int i = 0;; ++i)
                product.presets().setFavourite(i % 2 ? "Z1" : "Z0", i % 4 < 2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * kill));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string text = readFile(list);
        EXPECT_TRUE(text.ends_with(big + "\n")) << "after kill " << kill;
        EXPECT_LE(text.size(), big.size() + 7);
    }
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.presets().setFavourite("Dark", true));
    EXPECT_EQ(filesIn(folder.folder()), std::vector<std::string>{"favourites.list"});
}

TEST(Favourites, StarsOfOtherWritersAreMergedNotOverwritten) {
    PresetFolder folder;
    const fs::path list = folder.folder() / "favourites.list";
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.presets().setFavourite("Bright", true));
    // Added by hand while the instance is open, then another star.
    writeFile(list, "Bright\nHand\n");
    ASSERT_TRUE(product.presets().setFavourite("Dark", true));
    EXPECT_EQ(readFile(list), "Bright\nDark\nHand\n");
    EXPECT_TRUE(product.presets().isFavourite("Hand"));

    // Two processes, each with an instance that read the file before either
    // wrote, star twenty names each at the same time.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"a", "b"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kithost::Host childHost;
            Product instance(childHost.clap());
            instance.presets().favourites();
            char byte;
            if (read(go[0], &byte, 1) != 1) _exit(2);
            bool ok = true;
            for (int i = 0; i < 20; ++i)
                ok = instance.presets().setFavourite(prefix + std::to_string(i), true) && ok;
            ok = instance.presets().setFavourite("Bright", false) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(go[0]);
    close(go[1]);
    std::set<std::string> want = {"Dark", "Hand"};
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 20; ++i) want.insert(prefix + std::to_string(i));
    std::string text;
    for (const std::string& name : want) text += name + "\n";
    EXPECT_EQ(readFile(list), text);
    // This instance sees them the next time it looks.
    EXPECT_TRUE(product.presets().favouritesChanged());
    EXPECT_TRUE(product.presets().refreshFavourites());
    EXPECT_EQ(product.presets().favourites(), want);
    EXPECT_FALSE(product.presets().refreshFavourites());
}

TEST(Presets, AFactoryNameIsRefusedForAUserPreset) {
    PresetFolder folder;
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(product.loadPreset("Bright"));
    for (const char* name : {"Dark", " Dark.", "Bright"}) {
        std::string why;
        EXPECT_FALSE(product.savePreset(name, &why)) << name;
        EXPECT_EQ(why, std::string("\"") + kit::cleanPresetName(name) + "\" is a factory preset");
    }
    EXPECT_EQ(product.currentPresetName(), "Bright");
    EXPECT_FALSE(fs::exists(folder.folder()));
    // A name that differs in case is a name of its own.
    EXPECT_TRUE(product.savePreset("dark"));
    EXPECT_EQ(product.currentPresetName(), "dark");
}

// The other slot's preset name travels with a project (StateText's round trip
// holds it); without one the state is what it always was.
TEST(ABSlots, AnOtherSlotWithoutAPresetNameWritesNoKeyForIt) {
    kithost::Host host;
    Product unnamed(host.clap());
    unnamed.switchAB();
    const std::string plain = unnamed.stateText();
    EXPECT_NE(plain.find("text.kit.other="), std::string::npos);
    EXPECT_EQ(plain.find("kit.otherPreset"), std::string::npos);
    Product again(host.clap());
    ASSERT_TRUE(again.loadState(plain));
    EXPECT_EQ(again.stateText(), plain);

    ASSERT_TRUE(again.loadPreset("Dark"));
    again.switchAB();
    EXPECT_NE(again.stateText().find("\ntext.kit.otherPreset=Dark\n"), std::string::npos);
}

}  // namespace
