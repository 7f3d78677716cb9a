// The preset widgets of Dorv's editor driven like a user would: pointer and
// key events sent to the embedded editor's X window, the editor ticked by
// our CLAP host, the results read from the preset folder, the plug-in's
// state and the editor's snapshots.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "host/preset_indexer.h"
#include "png.h"
#include "support/dorv.h"
#include "x11_fixture.h"

#include <X11/keysym.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return testsupport::scratchFolder("dorv-presets", name);
}

using testsupport::Env;

using testsupport::readFile;

// A user at the editor: synthetic pointer and key events from a connection
// of its own, as the X server would deliver them.
struct User {
    Display* display = openDisplay();
    ::Window target = 0;
    unsigned long time = 1000;

    ~User() {
        if (display) XCloseDisplay(display);
    }
    void send(XEvent& e, long mask) {
        e.xany.display = display;
        e.xany.window = target;
        XSendEvent(display, target, False, mask, &e);
        XSync(display, False);
    }
    void button(int type, int x, int y, unsigned int number) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = number;
        e.xbutton.time = time;
        e.xbutton.same_screen = True;
        send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    void move(int x, int y) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.root = DefaultRootWindow(display);
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.time = time;
        e.xmotion.same_screen = True;
        send(e, PointerMotionMask);
    }
    // Clicks a second apart, so that no two form a double click.
    void click(int x, int y) {
        time += 1000;
        move(x, y);
        button(ButtonPress, x, y, Button1);
        button(ButtonRelease, x, y, Button1);
    }
    void wheel(int x, int y, bool up) {
        time += 1000;
        button(ButtonPress, x, y, up ? Button4 : Button5);
    }
    void key(KeySym sym, unsigned int state = 0) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.time = ++time;
        e.xkey.same_screen = True;
        send(e, KeyPressMask);
    }
    void type(std::string_view text) {
        for (char c : text) {
            if (c == ' ')
                key(XK_space);
            else if (c >= 'A' && c <= 'Z')
                key(static_cast<KeySym>(c - 'A' + 'a'), ShiftMask);
            else
                key(static_cast<KeySym>(c));
        }
    }
};

struct Editor {
    dorvtest::Dorv dorv;
    const clap_plugin_gui* gui = nullptr;

    const clap_plugin* plugin() const { return dorv->plugin(); }
    // Creates and embeds the editor; the user sends to it from then on.
    bool open(const HostWindow& host, User& user) {
        gui = dorv->guiExt();
        if (!gui || !dorv->guiCreate(CLAP_WINDOW_API_X11, false)) return false;
        clap_window w = {CLAP_WINDOW_API_X11, {}};
        w.x11 = host.window;
        if (!gui->set_parent(plugin(), &w)) return false;
        pinGlDriver();
        const auto children = host.children();
        if (children.size() != 1) return false;
        user.target = children[0];
        ticks(5);
        return true;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            dorv->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    bool waitFor(const fs::path& file) {
        for (int i = 0; i < 150 && !fs::exists(file); ++i) ticks(1);
        ticks(1);
        return fs::exists(file);
    }
    std::string state() const {
        const auto saved = dorv->saveState();
        return saved ? std::string(saved->begin(), saved->end()) : "";
    }
    std::string presetName() const {
        const std::string text = state();
        const size_t at = text.find("\ntext.kit.preset=");
        if (at == std::string::npos) return "";
        const size_t start = at + 17;
        return text.substr(start, text.find('\n', start) - start);
    }
    double param(const char* name) const {
        const auto* params = dorv->paramsExt();
        for (uint32_t i = 0; i < params->count(plugin()); ++i) {
            clap_param_info info{};
            params->get_info(plugin(), i, &info);
            double v = 0;
            if (std::string_view(info.name) == name && params->get_value(plugin(), info.id, &v))
                return v;
        }
        return -1;
    }
};

// The flags a host's preset indexer sees on user preset `name`, or none when
// it does not list it.
std::optional<uint32_t> hostFlags(const std::string& name) {
    std::string error;
    auto indexer = kithost::PresetIndexer::open(dorvtest::library(), "io.tvq.dorv.presets", &error);
    if (!indexer) return std::nullopt;
    for (const auto& preset : indexer->crawl().presets) {
        if (preset.kind == KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE && preset.name == name)
            return preset.flags;
    }
    return std::nullopt;
}

// The chips of the open browser as x ranges, found in a snapshot on the row
// of chip faces: runs of button face on the browser's panel.
std::vector<std::pair<int, int>> chipRuns(const Image& shot) {
    std::vector<std::pair<int, int>> runs;
    const int y = 107;
    int start = -1;
    for (int x = 32; x < 968; ++x) {
        const bool face = shot.at(x, y)[0] > 20;
        if (face && start < 0) start = x;
        if (!face && start >= 0) {
            runs.emplace_back(start, x);
            start = -1;
        }
    }
    return runs;
}

// Layout of the default editor (1000 x 600): the preset bar at (232, 8) with
// Save at 460 and the name field from 268 to 416; the browser at (16, 48)
// with its search field at (32, 64) and rows 24 high from y = 144 in columns
// 187.2 wide from x = 32.
constexpr int kBarY = 24;
constexpr int kSaveX = 486, kNameX = 340;
constexpr int kSearchX = 150, kSearchY = 80;
int rowY(int row) {
    return 144 + 24 * row + 12;
}
constexpr int kStarX = 44, kRowNameX = 120;

TEST(PresetFlow, SaveFindStarFilterLoadUndoAndReopen) {
    HostWindow host;
    const fs::path presets = scratch("presets"), shots = scratch("shots");
    Env folder("KIT_PRESETS", presets.string());
    const fs::path userFolder = presets / "io.tvq.dorv";
    User user;
    ASSERT_NE(user.display, nullptr);
    Editor editor;
    {
        Env frames("KIT_SHOT_FRAMES", shots.string());
        ASSERT_TRUE(editor.open(host, user));

        // Save from the bar under a typed name.
        user.click(kSaveX, kBarY);
        user.type("My Zap");
        user.key(XK_Return);
        editor.ticks(4);
        ASSERT_TRUE(fs::exists(userFolder / "My Zap.txt"));
        EXPECT_EQ(editor.presetName(), "My Zap");
        EXPECT_EQ(hostFlags("My Zap"), KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);

        // Open the browser and search: the user's preset under "User".
        user.click(kNameX, kBarY);
        user.click(kSearchX, kSearchY);
        user.type("my");
        user.key(XK_Return);
        editor.ticks(4);
        // Row 0 is the "User" header; the star of row 1 makes it a favourite.
        user.click(kStarX, rowY(1));
        editor.ticks(3);
        EXPECT_EQ(readFile(userFolder / "favourites.list"), "My Zap\n");
        // A host's preset browser shows the star too.
        EXPECT_EQ(hostFlags("My Zap"), KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT |
                                           KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE);

        // Clear the search, load the factory "Laser" (row 1 under its header).
        user.click(kSearchX, kSearchY);
        user.key(XK_BackSpace);
        user.key(XK_BackSpace);
        user.key(XK_Return);
        user.click(kRowNameX, rowY(1));
        editor.ticks(4);
        EXPECT_EQ(editor.presetName(), "Laser");
    }
    // The chips as drawn: All, four categories, User, Favourites.
    editor.ticks(2);
    std::vector<fs::path> frames;
    for (const auto& f : fs::directory_iterator(shots)) frames.push_back(f.path());
    ASSERT_FALSE(frames.empty());
    std::sort(frames.begin(), frames.end());
    const Image shot = readPng(frames.back().string());
    const auto chips = chipRuns(shot);
    ASSERT_EQ(chips.size(), 7u);
    const int userChip = (chips[5].first + chips[5].second) / 2;
    const int favouritesChip = (chips[6].first + chips[6].second) / 2;

    // Favourites only: Down from "Laser" (no longer listed) takes the first
    // listed preset, the starred one.
    user.click(favouritesChip, 115);
    user.key(XK_Down);
    editor.ticks(4);
    EXPECT_EQ(editor.presetName(), "My Zap");
    const double amount = editor.param("Amount");

    // All presets again; load "Pew Pew" and undo the load.
    user.click(favouritesChip, 115);
    user.click(kRowNameX, rowY(2));
    editor.ticks(4);
    ASSERT_EQ(editor.presetName(), "Pew Pew");
    EXPECT_NE(editor.param("Amount"), amount);
    user.key(XK_z, ControlMask);
    editor.ticks(4);
    EXPECT_EQ(editor.presetName(), "My Zap");
    EXPECT_EQ(editor.param("Amount"), amount);

    // Leave a search, a category and the favourites filter behind.
    user.click(userChip, 115);
    user.click(favouritesChip, 115);
    user.click(kSearchX, kSearchY);
    user.type("my");
    user.key(XK_Return);
    editor.ticks(4);
    editor.dorv->guiDestroy();

    // A new editor starts with the browser closed and every filter afresh.
    const fs::path shotFile = shots / "browser.png";
    Env browserShot("KIT_SHOT_BROWSER", shotFile.string());
    ASSERT_TRUE(editor.open(host, user));
    editor.ticks(5);
    EXPECT_FALSE(fs::exists(shotFile));
    user.click(kNameX, kBarY);
    editor.ticks(3);
    user.move(kNameX + 1, kBarY);  // a second frame with the browser open
    ASSERT_TRUE(editor.waitFor(shotFile));
    user.key(XK_Up);  // "My Zap" is the last of the whole list
    editor.ticks(4);
    EXPECT_EQ(editor.presetName(), "Transient Blur");
    EXPECT_EQ(readFile(userFolder / "favourites.list"), "My Zap\n");

    // The snapshot of the open browser: the editor's size, the panel drawn.
    const Image browser = readPng(shotFile.string());
    ASSERT_EQ(browser.width, 1000);
    ASSERT_EQ(browser.height, 600);
    EXPECT_EQ(browser.at(600, 560)[0], 5);  // the browser's panel
    EXPECT_EQ(chipRuns(browser).size(), 7u);
    int ink = 0;  // text of the listed names
    for (int x = 32; x < 968; ++x)
        for (int y = 144; y < 552; y += 3) ink += browser.at(x, y)[0] > 100;
    EXPECT_GT(ink, 200);
    editor.dorv->guiDestroy();
}

// The newest frame the editor captured.
Image lastFrame(const fs::path& shots) {
    std::vector<fs::path> frames;
    for (const auto& f : fs::directory_iterator(shots)) frames.push_back(f.path());
    std::sort(frames.begin(), frames.end());
    return frames.empty() ? Image{} : readPng(frames.back().string());
}

// Pixels in the notice's fault colour over the bar's arrows and name field.
int faultPixels(const Image& shot) {
    int count = 0;
    for (int y = 8; y < 40; ++y)
        for (int x = 232; x < 452; ++x) {
            const unsigned char* p = shot.at(x, y);
            count +=
                std::abs(p[0] - 240) < 16 && std::abs(p[1] - 122) < 16 && std::abs(p[2] - 104) < 16;
        }
    return count;
}

// Save refuses a factory preset's name, whose user file could never load,
// and says so over the bar; so it does when the folder cannot be written.
TEST(PresetFlow, SaveSaysInTheBarWhenItSavesNothing) {
    HostWindow host;
    const fs::path presets = scratch("refused"), shots = scratch("refused-shots");
    Env folder("KIT_PRESETS", presets.string());
    Env frames("KIT_SHOT_FRAMES", shots.string());
    const fs::path userFolder = presets / "io.tvq.dorv";
    User user;
    ASSERT_NE(user.display, nullptr);
    Editor editor;
    ASSERT_TRUE(editor.open(host, user));
    user.click(438, kBarY);  // the right arrow: the first factory preset
    editor.ticks(3);
    ASSERT_EQ(editor.presetName(), "Laser");
    EXPECT_EQ(faultPixels(lastFrame(shots)), 0);

    user.click(kSaveX, kBarY);
    user.key(XK_Return);  // the proposed name, "Laser"
    editor.ticks(4);
    EXPECT_FALSE(fs::exists(userFolder / "Laser.txt"));
    EXPECT_GT(faultPixels(lastFrame(shots)), 40);

    fs::create_directories(presets);
    std::ofstream(userFolder) << "a file where the folder should be";
    user.click(kSaveX, kBarY);
    editor.ticks(2);
    EXPECT_EQ(faultPixels(lastFrame(shots)), 0);  // the press took the notice away
    user.type("Mine");
    user.key(XK_Return);
    editor.ticks(4);
    EXPECT_EQ(editor.presetName(), "Laser");
    EXPECT_GT(faultPixels(lastFrame(shots)), 40);
    editor.dorv->guiDestroy();
}

}  // namespace
}  // namespace uitest
