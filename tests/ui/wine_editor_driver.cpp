// The Windows build's editor driven by a user's hand: windows_input_host (a
// small Win32 host, tests/windows) runs under Wine with Dorv's editor at the
// screen's top-left corner, and this program's pointer and keys go to it
// through the X server (XTEST) and Wine's X11 driver. What reaches the host
// comes back through the host's log; the picture through snapshot mode.
//   DORV_WINE_RUN=scripts/wine-run.sh DORV_INPUT_HOST=windows_input_host.exe
//   wine_editor_driver
// One Wine process serves the whole sequence: Wine starts slowly.
#include <gtest/gtest.h>

#include "png.h"
#include "support/scratch.h"
#include "xtest_user.h"

#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace uitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Dorv's parameters and places in its default editor (1000 x 600).
constexpr unsigned kAmount = 0, kPinch = 2;
constexpr int kAmountX = 162, kAmountY = 509, kPinchX = 446, kValueY = 547, kGapX = 600,
              kGapY = 392;

// What the host wrote so far.
struct HostLog {
    std::vector<std::string> lines;
    std::map<unsigned, double> values;
    int menus = 0;
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

HostLog readLog(const fs::path& path) {
    HostLog log;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        log.lines.push_back(line);
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "value") {
            unsigned id = 0;
            double v = 0;
            words >> id >> v;
            log.values[id] = v;
        } else if (word == "menu") {
            ++log.menus;
        }
    }
    return log;
}

class WindowsEditor {
  public:
    WindowsEditor()
        : dir_(testsupport::scratchFolder("dorv-wine-input", "run")),
          display_(XOpenDisplay(nullptr)),
          user(display_, [] { std::this_thread::sleep_for(150ms); }) {}
    ~WindowsEditor() {
        if (host_ > 0) {
            std::ofstream(dir_ / "stop").put('\n');
            int status = 0;
            waitpid(host_, &status, 0);
        }
        if (display_) XCloseDisplay(display_);
        // The frames stay for a look after a failure.
        if (!testing::Test::HasFailure()) fs::remove_all(dir_.parent_path());
    }

    // Starts the host; true once the editor has drawn its first frame.
    bool start() {
        const char* run = std::getenv("DORV_WINE_RUN");
        const char* host = std::getenv("DORV_INPUT_HOST");
        if (!run || !host || !display_ || !user.available()) return false;
        fs::create_directories(dir_ / "frames");
        fs::create_directories(dir_ / "presets");
        setenv("KIT_SHOT_FRAMES", (dir_ / "frames").c_str(), 1);
        setenv("KIT_PRESETS", (dir_ / "presets").c_str(), 1);
        const std::string log = (dir_ / "log").string(), stop = (dir_ / "stop").string();
        std::vector<std::string> args = {run, host, log, stop};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&host_, run, nullptr, nullptr, argv.data(), environ) != 0) host_ = 0;
        return host_ > 0 && waitFor([&](const HostLog& l) { return l.has("ready"); }, 60s) &&
               waitForFrame(1, 30s);
    }

    HostLog log() const { return readLog(dir_ / "log"); }
    bool waitFor(const std::function<bool(const HostLog&)>& done, std::chrono::seconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done(log())) return true;
            std::this_thread::sleep_for(20ms);
        }
        return done(log());
    }
    double value(unsigned id) const {
        const HostLog l = log();
        const auto at = l.values.find(id);
        return at == l.values.end() ? -1.0 : at->second;
    }
    // Waits until the host sees `id` at `v`.
    bool reaches(unsigned id, double v) {
        return waitFor([&](const HostLog& l) {
            const auto at = l.values.find(id);
            return at != l.values.end() && std::abs(at->second - v) < 1e-9;
        });
    }

    int frames() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "frames"))
            n += e.path().extension() == ".png";
        return n;
    }
    bool waitForFrame(int n, std::chrono::seconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (frames() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(100ms);  // written whole
        return frames() >= n;
    }
    // A frame drawn after what the editor was sent so far: the stage keeps
    // animating, so frames keep coming; the one before the newest is whole.
    Image latest() {
        waitForFrame(frames() + 3);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frames() - 1);
        return readPng((dir_ / "frames" / name).string());
    }

  private:
    fs::path dir_;
    Display* display_;
    pid_t host_ = 0;

  public:
    XTestUser user;
};

// Pixels that differ between two frames inside x0..x1, y0..y1.
int changed(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    if (a.empty() || b.empty() || a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
    return n;
}

void pause() {
    std::this_thread::sleep_for(400ms);  // past the double-click time
}

TEST(WineRealInput, ClicksDragsWheelAndKeysReachTheHostAndThePicture) {
    if (!std::getenv("DORV_INPUT_HOST"))
        GTEST_SKIP() << "run by the Windows build's windows_real_input";
    WindowsEditor editor;
    ASSERT_TRUE(editor.start()) << "the Windows host did not show the editor";
    auto& user = editor.user;
    const double amount = editor.value(kAmount);
    ASSERT_EQ(amount, 50.0);

    // The middle button opens nothing; the right one the parameter's menu,
    // drawn over the panel, which Escape closes again.
    user.move(kAmountX, kAmountY);
    const Image before = editor.latest();
    user.click(kAmountX, kAmountY, Button2);
    pause();
    EXPECT_EQ(editor.log().menus, 0) << "the middle button opened a menu";
    user.click(kAmountX, kAmountY, Button3);
    ASSERT_TRUE(editor.waitFor([](const HostLog& l) { return l.menus == 1; }))
        << "no menu for a right click";
    const Image menu = editor.latest();
    EXPECT_GT(changed(before, menu, 0, 380, 1000, 600), 2000) << "no menu in the picture";
    user.key(XK_Escape);
    const Image closed = editor.latest();
    // A menu changes thousands of pixels; the knob's hover ring aside, the
    // panel is as it was.
    EXPECT_LT(changed(before, closed, 0, 380, 1000, 600), 1000) << "the menu stayed";

    // A drag turns the knob coarse (220 pixels a turn), with Shift fine (1400),
    // each one gesture; the picture follows.
    user.click(kGapX, kGapY);
    user.drag(kAmountX, kAmountY, kAmountX, kAmountY - 44);
    EXPECT_TRUE(editor.reaches(kAmount, 70.0));
    EXPECT_TRUE(editor.log().has("begin 0") && editor.log().has("end 0"));
    const Image turned = editor.latest();
    EXPECT_GT(changed(closed, turned, kAmountX - 40, kAmountY - 40, kAmountX + 40, kAmountY + 50),
              50)
        << "the knob did not move in the picture";
    user.click(kGapX, kGapY);
    user.drag(kAmountX, kAmountY, kAmountX, kAmountY - 44, ShiftMask);
    EXPECT_TRUE(editor.reaches(kAmount, 70.0 + 4400.0 / 1400.0));

    pause();
    user.doubleClick(kAmountX, kAmountY);
    EXPECT_TRUE(editor.reaches(kAmount, 50.0)) << "the double click did not reset Amount";

    // Windows sends keys and the wheel to the window with the keyboard
    // focus, which the editor takes for a text entry: a value typed into the
    // value box shows while typed; Ctrl+Z there neither undoes nor types,
    // Shift types "%"; the wheel turns Pinch; Enter sets the typed value.
    pause();
    const Image idle = editor.latest();
    user.doubleClick(kAmountX, kValueY);
    user.type("3");
    const Image typing = editor.latest();
    EXPECT_GT(changed(idle, typing, kAmountX - 50, kValueY - 12, kAmountX + 50, kValueY + 12), 20)
        << "the value box shows no entry";
    user.key(XK_z, ControlMask);
    const double pinch = editor.value(kPinch);
    user.wheel(kPinchX, kAmountY, 3);
    EXPECT_TRUE(editor.waitFor([&](const HostLog& l) {
        const auto at = l.values.find(kPinch);
        return at != l.values.end() && at->second > pinch;
    })) << "the wheel did not turn Pinch";
    EXPECT_EQ(editor.value(kAmount), 50.0) << "Ctrl+Z undid while typing";
    user.type("0%");
    user.key(XK_Return);
    EXPECT_TRUE(editor.reaches(kAmount, 30.0)) << "the typed value";
    EXPECT_EQ(editor.value(kAmount), 30.0);
}

}  // namespace
}  // namespace uitest
