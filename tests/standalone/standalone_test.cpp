// dorv-standalone run as a user runs it, on a private JACK server with the
// dummy back end: its output against dorv-render's of the same input, its
// state file, its errors, and its ways out (SIGINT, the window's close box).
#include "jack_rig.h"
#include "render/sound_files.h"
#include "render/tool_run.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include "xtest_user.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace standalonetest {
namespace {

using rendertest::RunningTool;
using rendertest::Sound;
using rendertest::ToolRun;

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr const char* kClient = "Dorv";  // the JACK client name of the program

// Clicks (three samples, louder on the left) every `every` frames from `first` on.
Planar clickTrain(size_t frames, size_t first, size_t every) {
    Planar sound{std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t at = first; at + 3 <= frames; at += every) {
        const float shape[] = {1.0f, -0.6f, 0.3f};
        for (size_t i = 0; i < 3; ++i) {
            sound[0][at + i] = 0.8f * shape[i];
            sound[1][at + i] = 0.5f * shape[i];
        }
    }
    return sound;
}

Sound toSound(const Planar& planar) {
    Sound sound{kFloatWav, 2, kJackRate, {}};
    for (size_t i = 0; i < planar[0].size(); ++i) {
        sound.samples.push_back(planar[0][i]);
        sound.samples.push_back(planar[1][i]);
    }
    return sound;
}

Planar toPlanar(const Sound& sound) {
    Planar planar;
    for (int64_t i = 0; i < sound.frames(); ++i)
        for (int c = 0; c < 2; ++c) planar[c].push_back(sound.at(i, c));
    return planar;
}

// Where the recording shows up in the reference: of the shifts that put the
// recording's loudest sample on an equal one of the reference, the one where
// the two overlap most, and of those the one with the least difference.
struct Alignment {
    long shift = 0;  // recording index = reference index + shift
    size_t compared = 0;
    float maxDiff = INFINITY;
};

Alignment align(const Planar& recording, const Planar& reference) {
    size_t peak = 0;
    for (size_t i = 0; i < recording[0].size(); ++i)
        if (std::fabs(recording[0][i]) > std::fabs(recording[0][peak])) peak = i;
    Alignment best;
    for (size_t j = 0; j < reference[0].size(); ++j) {
        if (std::fabs(reference[0][j] - recording[0][peak]) > 1e-6f) continue;
        Alignment a;
        a.shift = long(peak) - long(j);
        const long lo = std::max(0L, -a.shift);
        const long hi = std::min(long(reference[0].size()), long(recording[0].size()) - a.shift);
        a.maxDiff = 0;
        for (long i = lo; i < hi; ++i)
            for (int c = 0; c < 2; ++c)
                a.maxDiff = std::max(a.maxDiff, std::fabs(recording[c][size_t(i + a.shift)] -
                                                          reference[c][size_t(i)]));
        a.compared = size_t(std::max(0L, hi - lo));
        if (a.compared > best.compared || (a.compared == best.compared && a.maxDiff < best.maxDiff))
            best = a;
    }
    return best;
}

size_t lineCount(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

class Standalone : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new JackServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->ready()) << "jackd with the dummy back end did not start";
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display (run under Xvfb)";
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string defaultStateFile() const { return path("config/Tolvo/dorv-standalone.state"); }

    std::unique_ptr<RunningTool> start(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--api", "jack", "--no-connect"});
        return std::make_unique<RunningTool>(DORV_STANDALONE_PATH, args);
    }

    // `input` through dorv-render with `settings`, in JACK's period.
    Planar render(const Planar& input, std::vector<std::string> settings) const {
        const std::string in = path("render-in.wav"), out = path("render-out.wav");
        EXPECT_TRUE(rendertest::writeSound(in, toSound(input)));
        settings.insert(settings.end(), {"--block", std::to_string(kJackPeriod), in, out});
        const ToolRun run = rendertest::runTool(DORV_RENDER_PATH, settings);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return toPlanar(rendertest::readSound(out));
    }

    static JackServer* server_;
    const std::filesystem::path folder_ = testsupport::scratchFolder(
        "dorv-standalone", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The default state file and the user presets land in the scratch folder.
    testsupport::Env config_{"XDG_CONFIG_HOME", path("config")};
    testsupport::Env presets_{"KIT_PRESETS", path("presets")};
#ifdef DORV_STANDALONE_NO_LEAK_CHECK
    testsupport::Env leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
#endif
};

JackServer* Standalone::server_ = nullptr;

// The window the program with process id `pid` shows (by its _NET_WM_PID),
// waiting up to `seconds` for it; 0 if none comes.
Window windowOf(Display* display, pid_t pid, double seconds) {
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) == Success &&
                data && items == 1 && *reinterpret_cast<long*>(data) == pid)
                found = children[i];
            if (data) XFree(data);
        }
        if (children) XFree(children);
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// The pixels of `window`; empty when it cannot be read.
std::vector<unsigned long> pixelsOf(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return {};
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// The editor's window inside the program's `window` once both are viewable
// and the editor has drawn (its window holds more than one colour): from then
// on it takes input, and the program's loop has ticked. Waits up to
// `seconds`; 0 if that does not come.
Window drawnEditor(Display* display, Window window, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window editor = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) && count == 1)
            editor = children[0];
        if (children) XFree(children);
        if (editor) {
            const std::vector<unsigned long> pixels = pixelsOf(display, editor);
            if (std::find_if(pixels.begin(), pixels.end(),
                             [&](unsigned long p) { return p != pixels[0]; }) != pixels.end())
                return editor;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Waits (up to `seconds`) until the picture of `editor` differs from `*seen`
// and then holds still a moment: the editor has acted on what the user did.
// Leaves the new picture in `*seen`.
void waitForNewPicture(Display* display, Window editor, std::vector<unsigned long>* seen,
                       double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<unsigned long> last = pixelsOf(display, editor);
    int still = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::vector<unsigned long> now = pixelsOf(display, editor);
        still = now == last ? still + 1 : 0;
        last = std::move(now);
        if (last != *seen && still >= 3) break;
    }
    *seen = std::move(last);
}

// What the window manager sends when the user clicks the close box.
void askToClose(Display* display, Window window) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

TEST_F(Standalone, LiveInputComesOutAsTheRender) {
    const std::vector<std::string> preset = {"--preset", "Laser"};
    TestClient client;  // before the program, which lists JACK's clients as it starts
    ASSERT_TRUE(client.ok());
    auto program = start(preset);
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
    ASSERT_TRUE(client.connect(kClient, true, true));

    const Planar clicks = clickTrain(kJackRate * 3 / 4, 100, kJackRate / 8);
    ASSERT_TRUE(client.playAndRecord(clicks, clicks[0].size() + 4096, kJackPatience));
    kill(program->pid(), SIGINT);
    const ToolRun run = program->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const Alignment a = align(client.recorded(), render(clicks, preset));
    EXPECT_EQ(a.compared, clicks[0].size());
    EXPECT_LE(a.maxDiff, 1e-6f) << "at shift " << a.shift;
}

TEST_F(Standalone, PlayLoopsTheFilesRender) {
    const Planar loop = clickTrain(kJackRate / 4, 1000, 6000);
    const std::string file = path("loop.wav");
    ASSERT_TRUE(rendertest::writeSound(file, toSound(loop)));
    const std::vector<std::string> settings = {"--preset", "Kick Zap", "--set", "mix=80"};
    std::vector<std::string> args = settings;
    args.insert(args.end(), {"--play", file});
    TestClient client;
    ASSERT_TRUE(client.ok());
    auto program = start(args);
    ASSERT_TRUE(client.waitForPorts(kClient, 2, kJackPatience)) << program->finish(1).err;
    ASSERT_TRUE(client.connect(kClient, false, true));
    ASSERT_TRUE(client.playAndRecord({}, size_t(kJackRate), kJackPatience));
    kill(program->pid(), SIGINT);
    EXPECT_EQ(program->finish(kJackPatience).exitCode, 0);

    // The loop plays on from the program's start: the recording is a stretch
    // of the render of the loop played over and over.
    Planar looped;
    for (int n = 0; n < 24; ++n)
        for (int c = 0; c < 2; ++c)
            looped[c].insert(looped[c].end(), loop[c].begin(), loop[c].end());
    // The recording may begin in silence, before the program's first period.
    const Planar& recorded = client.recorded();
    const Alignment a = align(recorded, render(looped, settings));
    const size_t before = size_t(std::max(0L, a.shift));
    EXPECT_EQ(a.compared, recorded[0].size() - before);
    EXPECT_LE(a.maxDiff, 1e-6f) << "at shift " << a.shift;
    for (size_t i = 0; i < before && i < recorded[0].size(); ++i)
        ASSERT_EQ(recorded[0][i], 0.0f) << "at " << i;
}

TEST_F(Standalone, SettingSurvivesSigintAndWindowClose) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    // Ctrl+C in the terminal saves the setting to the default file.
    TestClient client;
    ASSERT_TRUE(client.ok());
    auto first = start({"--preset", "Pew Pew", "--set", "amount=37"});
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << first->finish(1).err;
    kill(first->pid(), SIGINT);
    ToolRun run = first->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string saved = testsupport::readFile(defaultStateFile());
    EXPECT_NE(saved.find("\namount=37\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\ntext.kit.preset=Pew Pew\n"), std::string::npos) << saved;

    // The next start reads it; closing the window saves it again, unchanged.
    auto second = start({});
    const Window window = windowOf(display, second->pid(), kJackPatience);
    ASSERT_NE(window, 0u) << second->finish(1).err;
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience));
    askToClose(display, window);
    run = second->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testsupport::readFile(defaultStateFile()), saved);
    EXPECT_FALSE(
        std::filesystem::exists(defaultStateFile() + ".part-" + std::to_string(second->pid())));
    XCloseDisplay(display);
}

// A closed terminal (SIGHUP), SIGTERM and a window destroyed by another
// client each end the program with the setting saved.
TEST_F(Standalone, SettingSurvivesSighupSigtermAndADestroyedWindow) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    TestClient client;
    ASSERT_TRUE(client.ok());
    struct Case {
        const char* what;
        std::function<void(pid_t, Window)> end;
    };
    const Case cases[] = {
        {"SIGHUP", [](pid_t pid, Window) { kill(pid, SIGHUP); }},
        {"SIGTERM", [](pid_t pid, Window) { kill(pid, SIGTERM); }},
        {"destroyed window",
         [display](pid_t, Window window) {
             XDestroyWindow(display, window);
             XFlush(display);
         }},
    };
    int amount = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string set = "amount=" + std::to_string(++amount);
        auto program = start({"--preset", "Pew Pew", "--set", set});
        const Window window = windowOf(display, program->pid(), kJackPatience);
        ASSERT_NE(window, 0u) << program->finish(1).err;
        ASSERT_NE(drawnEditor(display, window, kJackPatience), 0u) << program->finish(1).err;
        ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
        c.end(program->pid(), window);
        const ToolRun run = program->finish(kJackPatience);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string saved = testsupport::readFile(defaultStateFile());
        EXPECT_NE(saved.find("\n" + set + "\n"), std::string::npos) << saved;
    }
    XCloseDisplay(display);
}

// An Xvfb of its own, on the display number it picks; stopped by its PID.
class PrivateXServer {
  public:
    // Starts it and connects `display` to it. Xvfbs starting at once on the
    // machine can pass each other a display number that then takes no
    // connection: then it starts another, a few times.
    PrivateXServer() {
        for (int attempt = 0; attempt < 5 && !display; ++attempt) {
            start();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (pid_ > 0 && !(display = XOpenDisplay(name.c_str())) &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!display) stop();
        }
    }
    ~PrivateXServer() {
        if (display) XCloseDisplay(display);
        stop();
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Ends it as a crash would.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::string name;  // ":N"
    Display* display = nullptr;

  private:
    void start() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Its notes on the displays it passed over go nowhere.
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char number[32] = {};
        const ssize_t got = pid_ > 0 ? read(ready[0], number, sizeof number - 1) : 0;
        close(ready[0]);
        name = ":";  // by append: GCC 12's false -Wrestrict at -O3
        if (got > 0) name.append(number, strcspn(number, "\n"));
    }

    pid_t pid_ = -1;
};

// The X server going away (the session ends, the server crashes) takes the
// program with it, but not before it saved the setting of its last tick.
TEST_F(Standalone, ALostXConnectionSavesTheSetting) {
    PrivateXServer server;
    ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
    const std::string name = server.name;
    Display* display = server.display;

    TestClient client;
    ASSERT_TRUE(client.ok());
    std::unique_ptr<RunningTool> program;
    {
        testsupport::Env privateDisplay("DISPLAY", name);
        program = start({"--preset", "Pew Pew", "--set", "amount=43"});
    }
    const Window window = windowOf(display, program->pid(), kJackPatience);
    const bool drawn = window && drawnEditor(display, window, kJackPatience);
    XCloseDisplay(display);  // before the server goes
    server.display = nullptr;
    ASSERT_NE(window, 0u) << program->finish(1).err;
    ASSERT_TRUE(drawn) << program->finish(1).err;
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
    server.stop();
    const ToolRun run = program->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the X connection was lost"), std::string::npos) << run.err;
    const std::string saved = testsupport::readFile(defaultStateFile());
    EXPECT_NE(saved.find("\namount=43\n"), std::string::npos) << saved;
}

// Whether process `pid` has taken charge of `signal` (catches or blocks it),
// as /proc shows; waits up to `seconds`.
bool takesSignal(pid_t pid, int signal, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const unsigned long long bit = 1ull << (signal - 1);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        unsigned long long mask = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
                mask |= std::stoull(line.substr(7), nullptr, 16);
        if (mask & bit) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Ctrl+C (or SIGTERM, or a closed terminal) right after the start, while the
// audio stream and the editor open, still ends the program at once with the
// setting saved, and costs it neither its audio device nor its way out.
TEST_F(Standalone, ASignalWhileStartingEndsTheProgramWithTheSettingSaved) {
    TestClient client;
    ASSERT_TRUE(client.ok());
    const struct {
        int signal;
        int afterMs;  // after the program took charge of the signal
    } cases[] = {{SIGINT, 0}, {SIGINT, 20}, {SIGTERM, 60}, {SIGHUP, 120}, {SIGINT, 250}};
    int amount = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " after " + std::to_string(c.afterMs) +
                     " ms");
        const std::string state = path("start.state"), set = "amount=" + std::to_string(++amount);
        auto program = start({"--state", state, "--set", set});
        ASSERT_TRUE(takesSignal(program->pid(), c.signal, kJackPatience));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        kill(program->pid(), c.signal);
        const ToolRun run = program->finish(kJackPatience);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string saved = testsupport::readFile(state);
        EXPECT_NE(saved.find("\n" + set + "\n"), std::string::npos) << saved;
    }
}

// A state file that is a symlink stays one, its target keeps its mode, and
// temporary files that killed runs left beside it go at the next save.
TEST_F(Standalone, TheStateFileKeepsItsLinkAndModeAndLosesStaleTemporaries) {
    const std::filesystem::path real = path("real/dorv.state"), link = path("link.state");
    std::filesystem::create_directories(real.parent_path());
    { std::ofstream(real) << "kit-state 1\namount=11\n"; }
    std::filesystem::permissions(real, std::filesystem::perms(0600));
    std::filesystem::create_symlink("real/dorv.state", link);
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string stale[] = {"dorv.state.part-" + std::to_string(dead),
                                 ".dorv.state.kit-" + std::to_string(dead) + "-0123abcd.tmp"};
    for (const std::string& name : stale) std::ofstream(real.parent_path() / name) << "x";

    TestClient client;
    ASSERT_TRUE(client.ok());
    auto program = start({"--state", link.string(), "--set", "mix=44"});
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
    kill(program->pid(), SIGINT);
    const ToolRun run = program->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/dorv.state");
    const std::string saved = testsupport::readFile(real);
    EXPECT_NE(saved.find("\namount=11\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nmix=44\n"), std::string::npos) << saved;
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0600));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(real.parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"dorv.state"});
}

// With the program's window holding the keyboard focus, its shortcuts work
// wherever the pointer is: Ctrl+Z with the pointer off the window undoes the
// last click.
TEST_F(Standalone, ShortcutsWorkWhileTheWindowHasTheFocusWithThePointerOutside) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    TestClient client;
    ASSERT_TRUE(client.ok());
    const std::string state = path("keys.state");
    auto program = start({"--state", state});
    const Window window = windowOf(display, program->pid(), kJackPatience);
    ASSERT_NE(window, 0u) << program->finish(1).err;
    const Window editor = drawnEditor(display, window, kJackPatience);
    ASSERT_NE(editor, 0u) << program->finish(1).err;
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience));
    std::vector<unsigned long> picture = pixelsOf(display, editor);
    uitest::XTestUser user(display,
                           [&] { waitForNewPicture(display, editor, &picture, kJackPatience); });
    ASSERT_TRUE(user.available());
    // As a window manager gives the focus to the window it activates.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    user.click(444, 442);  // Up
    user.click(728, 442);  // Hits Only
    user.move(1800, 1200);
    user.key(XK_z, ControlMask);
    askToClose(display, window);
    const ToolRun run = program->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string saved = testsupport::readFile(state);
    EXPECT_NE(saved.find("\ndirection=1\nhits_only=0\n"), std::string::npos) << saved;
    XCloseDisplay(display);
}

// The ports are named for what they carry.
TEST_F(Standalone, JackPortsAreNamedForTheirChannels) {
    TestClient client;
    ASSERT_TRUE(client.ok());
    auto program = start({"--state", path("ports.state")});
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
    const std::vector<std::string> expected = {"in_l", "in_r", "out_l", "out_r"};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kJackPatience);
    while (client.portNames(kClient) != expected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(client.portNames(kClient), expected);
    kill(program->pid(), SIGINT);
    EXPECT_EQ(program->finish(kJackPatience).exitCode, 0);
}

// A device that no audio API has is named as not found, whichever APIs were
// tried (here JACK runs; PulseAudio and ALSA may not).
TEST_F(Standalone, ADeviceNoAPIHasIsNotFound) {
    for (const bool anyApi : {true, false}) {
        SCOPED_TRACE(anyApi ? "any API" : "JACK");
        std::vector<std::string> args = {"--output", "nosuch", "--no-connect", "--state",
                                         path("unused.state")};
        if (!anyApi) args.insert(args.begin(), {"--api", "jack"});
        const ToolRun run = rendertest::runTool(DORV_STANDALONE_PATH, args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "dorv-standalone: device not found: nosuch (see --list-devices)\n");
    }
}

TEST_F(Standalone, DamagedStateFileIsReportedAndLeftAlone) {
    const std::string file = path("damaged.state");
    const std::string damaged = "kit-stat 1\namount=12\n";
    { std::ofstream(file, std::ios::binary) << damaged; }
    TestClient client;
    ASSERT_TRUE(client.ok());
    auto program = start({"--state", file});
    ASSERT_TRUE(client.waitForPorts(kClient, 4, kJackPatience)) << program->finish(1).err;
    kill(program->pid(), SIGINT);
    const ToolRun run = program->finish(kJackPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
    EXPECT_EQ(testsupport::readFile(file), damaged);
}

TEST_F(Standalone, ListsTheJackDevices) {
    const ToolRun run =
        rendertest::runTool(DORV_STANDALONE_PATH, {"--api", "jack", "--list-devices"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "jack:\n  0: system (in 2, out 2; 48000 Hz, default input, default output)\n");
}

TEST_F(Standalone, UnavailableDeviceOrRateIsOneLineAndStatusOne) {
    Sound other = toSound(clickTrain(4410, 100, 1000));
    other.sampleRate = 44100;
    const std::string file = path("44k.wav");
    ASSERT_TRUE(rendertest::writeSound(file, other));
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> named;  // what the line must name
    } cases[] = {
        {{"--output", "nosuch"}, {"nosuch"}},
        {{"--input", "nosuch"}, {"nosuch"}},
        {{"--rate", "44100"}, {"44100", "48000"}},
        {{"--play", file}, {"44100", "48000", file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--state", path("unused.state")});
        const ToolRun run = start(args)->finish(kJackPatience);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        for (const std::string& word : c.named)
            EXPECT_NE(run.err.find(word), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("unused.state")));
    }
}

}  // namespace
}  // namespace standalonetest
