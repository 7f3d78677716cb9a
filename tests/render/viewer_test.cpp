// dorv-view run as a user runs it, under the test's X server: the sound it
// plays and the preset it loads reach the editor's picture, its mistakes are
// one line each, and its frames folder goes however it ends.
#include "sound_files.h"
#include "temp_folder.h"
#include "tool_run.h"
#include "ui/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rendertest::fileBytes;
using rendertest::RunningTool;
using rendertest::ToolRun;

// How many entries `folder` holds; -1 when it is not there.
int entriesIn(const fs::path& folder) {
    // The error_code overloads matter because the viewer may delete the folder during the count: a
    // failure then ends the loop and gives -1 instead of throwing out of the test.
    std::error_code ec;
    int n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return ec ? -1 : n;
}

// Waits up to 30 s for `done`.
template <typename Done>
bool waitFor(Done done) {
    // 3000 sleeps of 10 ms make the 30 s; time spent inside `done` comes on top.
    for (int i = 0; i < 3000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more, so a condition that came true during the last sleep still counts. After an
    // early success `done` is thus called twice and must hold both times.
    return done();
}

// TMPDIR set to `folder` while this lives.
class TemporaryFolderVariable {
  public:
    explicit TemporaryFolderVariable(const std::string& folder) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderVariable() {
        // An empty old_ stands for no earlier value, so the variable is removed rather than set to
        // nothing.
        if (old_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old_.c_str(), 1);
    }
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

  private:
    std::string old_;
};

// Gives each test its own folder with a fresh drum file in it, and runs the viewer as a child
// process that inherits the environment set here. GoogleTest builds a new fixture per test, so no
// picture or sound carries over from one to the next.
class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("CLAP_PATH", fs::path(DORV_CLAP_PATH).parent_path().c_str(), 1);
#ifdef __SANITIZE_ADDRESS__
        // The viewer unloads the plug-in, and with it Mesa's driver, before it
        // exits: the driver's few leaked bytes then have no module name that a
        // suppression could match.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
        drums_ = folder_.path("drums.wav");
        // 48000 frames at 48000 Hz are one second of stereo, with hits at 0, 0.25, 0.5 and 0.75 s.
        // A failed write ends SetUp fatally, and the test body is then skipped.
        ASSERT_TRUE(rendertest::writeSound(
            drums_, rendertest::drumHits(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000)));
    }
    static ToolRun view(const std::vector<std::string>& args) {
        return rendertest::runTool(DORV_VIEW_PATH, args);
    }
    // The picture after 20 frames of `args`.
    std::string shot(const std::string& name, std::vector<std::string> args) const {
        const std::string png = folder_.path(name);
        args.insert(args.end(), {"--frames", "20", "--shot", png});
        const ToolRun run = view(args);
        // A fatal ASSERT cannot be used in a function that returns a value, so the path comes back
        // even after a failed run and the caller must check the picture.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return png;
    }

    rendertest::TempFolder folder_;
    std::string drums_;
};

TEST_F(Viewer, PlaysAFileThroughAPresetTheSameWayEachTime) {
    const std::string silent = shot("silent.png", {"--preset", "Laser"});
    const std::string played = shot("played.png", {"--preset", "Laser", "--play", drums_});
    const std::string again = shot("again.png", {"--preset", "Laser", "--play", drums_});

    const uitest::Image a = uitest::readPng(silent), b = uitest::readPng(played);
    // These three stop the test before the pixel loop, which walks both pictures with indices
    // taken from the first.
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    size_t changed = 0;
    // Steps one RGBA pixel at a time and compares its red byte, so a pixel counts at most once.
    for (size_t i = 0; i < a.rgba.size(); i += 4) changed += a.rgba[i] != b.rgba[i];
    // Size / 4 is the number of pixels and / 50 takes two percent of it: a 1000 by 600 picture has
    // 600000 pixels and needs more than 12000 changed.
    EXPECT_GT(changed, a.rgba.size() / 4 / 50) << "the sound hardly shows";
    EXPECT_EQ(fileBytes(played), fileBytes(again));
}

TEST_F(Viewer, SaysWhatItLoadedAndRefusesMistakesInOneLine) {
    const ToolRun version = view({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "dorv-view " DORV_VERSION "\n");

    const ToolRun verbose = view({"--verbose", "--frames", "1", "--shot", folder_.path("v.png")});
    EXPECT_EQ(verbose.exitCode, 0);
    // The expected path is built from the same folder that SetUp puts in CLAP_PATH.
    EXPECT_EQ(verbose.err, "dorv-view: loaded " + fs::path(DORV_CLAP_PATH).parent_path().string() +
                               "/dorv.clap\n");

    // This file exists but holds no audio, while missing.wav does not exist: two different ways
    // for --play to fail.
    folder_.write("noise.txt", "not a sound");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--preset", "No Such Preset"}, "unknown preset \"No Such Preset\""},
        {{"--play", folder_.path("missing.wav")}, "missing.wav"},
        {{"--play", folder_.path("noise.txt")}, "noise.txt"},
        {{"--plugin", folder_.path("missing.clap")}, "missing.clap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = view(c.args);
        EXPECT_EQ(run.exitCode, 1);
        // rfind from position 0 can match nowhere but at the start, so this means "begins with".
        EXPECT_EQ(run.err.rfind("dorv-view: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // One newline in all: a second message, or a missing line end, fails.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(Viewer, RefusesBadValuesInOneLineWithStatusTwoAndTakesTheEdges) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string sizes = "give WIDTHxHEIGHT, each 1 to 8192 pixels";
    const std::string seconds = "give a number of seconds above 0";
    const std::string frames = "give a whole number from 1 to 3600";
    // Several cases sit just outside a limit: 8193 and 3601 are one too many, 0 one too few.
    // Others start with a valid number and go wrong after it, as "2s" and "1000x600x2" do, so
    // reading a number and ignoring the rest would not pass.
    const Case cases[] = {
        {{"--size", "abc"}, "bad size \"abc\": " + sizes},
        {{"--size", "-5x-5"}, "bad size \"-5x-5\": " + sizes},
        {{"--size", "100000x100000"}, "bad size \"100000x100000\": " + sizes},
        {{"--size", "0x600"}, "bad size \"0x600\": " + sizes},
        {{"--size", "8193x600"}, "bad size \"8193x600\": " + sizes},
        {{"--size", "1000x"}, "bad size \"1000x\": " + sizes},
        {{"--size", "1000x600x2"}, "bad size \"1000x600x2\": " + sizes},
        {{"--seconds", "-1"}, "bad time \"-1\": " + seconds},
        {{"--seconds", "0"}, "bad time \"0\": " + seconds},
        {{"--seconds", "nan"}, "bad time \"nan\": " + seconds},
        {{"--seconds", "inf"}, "bad time \"inf\": " + seconds},
        {{"--seconds", "2s"}, "bad time \"2s\": " + seconds},
        {{"--frames", "0"}, "bad frame count \"0\": " + frames},
        {{"--frames", "3601"}, "bad frame count \"3601\": " + frames},
        {{"--frames", "many"}, "bad frame count \"many\": " + frames},
        {{"--size"}, "--size needs a value (see --help)"},
        {{"--volume", "11"}, "unknown option --volume (see --help)"},
        {{"stray"}, "unexpected argument \"stray\" (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The old parser took some of these for "run forever".
        const ToolRun run = RunningTool(DORV_VIEW_PATH, c.args).finish(20);
        // Mistakes in the command line itself end with 2; a file or preset that cannot be loaded
        // ends with 1, as the test above expects.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "dorv-view: " + c.message + "\n");
    }

    // The edges of the range are taken; below its smallest size the editor
    // raises the size.
    for (const char* size : {"1x1", "8192x520"}) {
        SCOPED_TRACE(size);
        const std::string png = folder_.path("edge.png");
        const ToolRun run = view({"--size", size, "--frames", "1", "--shot", png});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // A 1x1 request comes out at the editor's smallest size, 1000 by 520. For 8192x520 the
        // exit status is the whole check.
        if (std::string(size) == "1x1") {
            const uitest::Image picture = uitest::readPng(png);
            EXPECT_EQ(picture.width, 1000);
            EXPECT_EQ(picture.height, 520);
        }
    }

    const ToolRun help = view({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: dorv-view [OPTIONS]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--size WxH"), std::string::npos) << help.out;
}

TEST_F(Viewer, ASnapshotThatCannotBeWrittenSaysWhereAndWhy) {
    fs::create_directory(folder_.path("folder"));
    struct Case {
        std::string shot;
        std::string reason;
    };
    // The first path lies in a folder nobody made, the second is itself a folder; the reasons are
    // the system's texts for ENOENT and EISDIR.
    const Case cases[] = {
        {folder_.path("missing/shot.png"), "No such file or directory"},
        {folder_.path("folder"), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const ToolRun run = view({"--frames", "1", "--shot", c.shot});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "dorv-view: cannot write \"" + c.shot + "\": " + c.reason + "\n");
    }
}

TEST_F(Viewer, FramesGoUnderTmpdirAndLeaveHoweverTheViewerEnds) {
    // An empty folder of its own, so whatever appears in it while the viewer runs was put there by
    // the viewer, and a count of 0 means it cleaned up.
    const std::string tmp = folder_.path("tmp");
    fs::create_directory(tmp);
    const TemporaryFolderVariable variable(tmp);

    // Ended by itself, with and without an error.
    EXPECT_EQ(view({"--frames", "1", "--shot", folder_.path("a.png")}).exitCode, 0);
    EXPECT_EQ(view({"--frames", "1", "--shot", folder_.path("missing/a.png")}).exitCode, 1);
    EXPECT_EQ(entriesIn(tmp), 0);

    // Ended from outside half way through a long shot; SIGKILL stands for a crash.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        // 3600 is the highest frame count the viewer takes, which leaves time to catch it at work.
        RunningTool run(DORV_VIEW_PATH, {"--frames", "3600", "--shot", folder_.path("b.png")});
        fs::path frames;
        ASSERT_TRUE(waitFor([&] {
            // Remembers the folder found in tmp, then waits until it has an entry, so the signal
            // arrives after drawing has begun and there is something to remove.
            for (const auto& entry : fs::directory_iterator(tmp)) frames = entry.path();
            return !frames.empty() && entriesIn(frames) > 0;
        })) << "no frames in "
            << tmp;
        EXPECT_EQ(frames.filename().string().rfind("dorv-view-", 0), 0u) << frames;
        ASSERT_EQ(kill(run.pid(), signal), 0);
        // A process ended by a signal reports -1 and one that catches it may exit with its own
        // status; either will do, except 0.
        EXPECT_NE(run.finish().exitCode, 0);
        // Polled, not checked once: SIGKILL lets the viewer run no more code of its own, so its
        // folder may go a little after finish() returns.
        EXPECT_TRUE(waitFor([&] { return entriesIn(tmp) == 0; })) << frames << " stays";
        EXPECT_FALSE(fs::exists(folder_.path("b.png")));
    }
}

}  // namespace
