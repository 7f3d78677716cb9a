// dorv-render end to end: files synthesised here go through the built tool and
// the built plug-in (or the host-library probe where a test must see what the
// plug-in was told).
#include "sound_files.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rendertest::drumHits;
using rendertest::fileBytes;
using rendertest::readSound;
using rendertest::runTool;
using rendertest::Sound;
using rendertest::ToolRun;
using rendertest::writeSound;

// Float samples keep the tests that compare exact values clear of integer rounding: a sample
// scaled by 0.5 is stored as it is.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
// Frames of delay the probe reports to its host. It has to match the probe's own figure, since the
// expected samples below are looked up this far ahead in the source.
constexpr int kProbeLatency = 64;

// Settings of the factory preset "Laser", key by key.
const std::vector<std::string> kLaser = {"--set", "amount=100",    "--set", "frequency=900",
                                         "--set", "pinch=85",      "--set", "direction=down",
                                         "--set", "hits_only=off", "--set", "sensitivity=50",
                                         "--set", "mix=100",       "--set", "delta=off"};

// Joins two argument lists with the order kept, those of `a` first. `a` is taken by value, so a
// shared list such as kLaser is left unchanged when more arguments are added to it.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every test runs on a fresh fixture object, so file names such as in.wav and out.wav can recur
// from test to test. Tests that need exact samples go through renderProbe(), where the expected
// output is plain arithmetic on the input; the others go through render().
class Render : public ::testing::Test {
  protected:
    // Without --plugin the tool takes the first dorv.clap along CLAP's search
    // path: here the one of this build.
    void SetUp() override {
        // CLAP_PATH lists folders, hence the parent of the built file. The 1 overwrites an earlier
        // value, so a test that changes or unsets the variable does not affect the next one.
        setenv("CLAP_PATH", fs::path(DORV_CLAP_PATH).parent_path().c_str(), 1);
    }

    std::string path(const std::string& name) const { return folder_.path(name); }

    // Writes `sound` as `name` and returns its path.
    std::string input(const std::string& name, const Sound& sound) const {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a string. After a failed write the path is still
        // returned and the test goes on.
        EXPECT_TRUE(writeSound(path(name), sound)) << name;
        return path(name);
    }

    // dorv-render with `args`, by default through the built dorv.clap.
    static ToolRun render(const std::vector<std::string>& args) {
        return runTool(DORV_RENDER_PATH, args);
    }
    static ToolRun renderProbe(const std::vector<std::string>& args) {
        // The --plugin pair goes in front, so the caller's arguments, with the input and output
        // files last, keep their own order.
        return render(std::vector<std::string>{"--plugin", PROBE_PATH} + args);
    }

    rendertest::TempFolder folder_;
};

TEST_F(Render, KeepsFormatRateAndLengthAndFeedsMonoToBothChannels) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
    };
    // Between them the cases cover three containers, integer and float samples, mono and stereo,
    // and four sample rates. The name's extension fits the format, and the output name keeps it.
    const Case cases[] = {
        {"wav16-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
        {"wav24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000},
        {"float.wav", kFloatWav, 2, 96000},
        {"aiff24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 48000},
        {"flac16-mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100},
        {"flac24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 88200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // About 0.3 s of sound. For 44100 Hz this is 13230 + 37 = 13267 frames, for 48000 Hz 14400
        // + 37 = 14437. A tool that rounded the length up to full blocks would fail the frame
        // count below.
        const int64_t frames = c.rate * 3 / 10 + 37;  // not a whole number of blocks
        const std::string in = input(c.name, drumHits(c.format, c.channels, c.rate, frames));
        const std::string out = path(std::string("out-") + c.name);
        const ToolRun run = render({in, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");  // no progress bar without a terminal

        const Sound result = readSound(out);
        EXPECT_EQ(result.format, c.format);
        EXPECT_EQ(result.sampleRate, c.rate);
        // Two channels whatever the input had: a mono file comes out as stereo.
        EXPECT_EQ(result.channels, 2);
        ASSERT_EQ(result.frames(), frames);
        // Only mono input promises equal channels, so the stereo cases skip this. The frame count
        // was asserted just before, which keeps every index in range.
        if (c.channels == 1) {
            for (int64_t i = 0; i < frames; ++i)
                ASSERT_EQ(result.at(i, 0), result.at(i, 1)) << "frame " << i;
        }
    }
}

TEST_F(Render, AppliesStateThenSetsAndLinesUpWithTheInput) {
    const Sound source = drumHits(kFloatWav, 2, 48000, 5000);
    const std::string in = input("in.wav", source);
    folder_.write("quarter.state", "0.25 0");
    struct Case {
        std::vector<std::string> args;
        float gain;
    };
    // The first case shows that the probe's gain is 1 when nothing is set, and the third that
    // parameter names ignore case. In the last, the state says 0.25 and the set says 2: applying
    // them in command-line order would leave 0.25, so a result of 2 proves that the state went
    // first. It also covers the --option=value spelling.
    const Case cases[] = {
        {{}, 1.0f},
        {{"--set", "gain=0.5"}, 0.5f},
        {{"--set", "GAIN=0.5"}, 0.5f},
        {{"--state", path("quarter.state")}, 0.25f},
        // --set always comes after --state, wherever it stands.
        {{"--set=gain=2", "--state=" + path("quarter.state")}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string out = path("out.wav");
        const ToolRun run = renderProbe(c.args + std::vector<std::string>{in, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Sound result = readSound(out);
        ASSERT_EQ(result.frames(), source.frames());
        // The probe reports 64 frames of latency but adds none: the tool drops
        // its first 64 frames out, so the output leads by 64 and ends in silence.
        for (int64_t i = 0; i < result.frames(); ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                // With 5000 source frames, output frame 0 must equal source frame 64 and frame
                // 4935 must equal source frame 4999, the last one. Frames 4936 to 4999 have no
                // source left and must be zero.
                const float expected = i + kProbeLatency < source.frames()
                                           ? source.at(i + kProbeLatency, ch) * c.gain
                                           : 0.0f;
                // Exact comparison works because every gain here is a power of two, which changes
                // a float's exponent and does not round its digits. ASSERT stops at the first
                // wrong sample instead of reporting thousands.
                ASSERT_EQ(result.at(i, ch), expected) << "frame " << i << " channel " << ch;
            }
        }
    }
}

TEST_F(Render, SetsParametersByNameAndValueText) {
    const std::string in = input("in.wav", drumHits(kFloatWav, 2, 48000, 6000));
    // Each setting is spelled differently from its twin in the second render: "2.5k" against 2500,
    // "Up" against 1, "on" against 1, and names in mixed case. Equal files mean both spellings
    // reached the same values.
    const ToolRun typed = render({"--set", "Hits_Only=on", "--set", "frequency=2.5k", "--set",
                                  "direction=Up", "--set", "AMOUNT=80", in, path("typed.wav")});
    ASSERT_EQ(typed.exitCode, 0) << typed.err;
    EXPECT_EQ(typed.err, "");
    const ToolRun plain = render({"--set", "hits_only=1", "--set", "frequency=2500", "--set",
                                  "direction=1", "--set", "amount=80", in, path("plain.wav")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(render({in, path("default.wav")}).exitCode, 0);
    EXPECT_EQ(fileBytes(path("typed.wav")), fileBytes(path("plain.wav")));
    // Guards the comparison above: if the tool ignored every --set, the typed and plain files
    // would still be equal, but they would also equal the default render.
    EXPECT_NE(fileBytes(path("typed.wav")), fileBytes(path("default.wav")));
}

TEST_F(Render, TheSameRenderTwiceIsByteIdenticalAtAnyBlockSize) {
    const std::string in =
        input("in.wav", drumHits(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 12000));
    ASSERT_EQ(render(kLaser + std::vector<std::string>{in, path("a.wav")}).exitCode, 0);
    ASSERT_EQ(render(kLaser + std::vector<std::string>{in, path("b.wav")}).exitCode, 0);
    const std::string reference = fileBytes(path("a.wav"));
    // Two empty strings would compare equal, so the reference must hold something before it is
    // used to judge the other renders.
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(fileBytes(path("b.wav")), reference);

    // The sizes are a single frame, one that does not divide the 12000 frames (two blocks of 4096
    // leave 3808), and one longer than the whole file.
    for (const char* block : {"1", "4096", "100000"}) {
        SCOPED_TRACE(block);
        const std::string out = path(std::string("block-") + block + ".wav");
        const ToolRun run = render(kLaser + std::vector<std::string>{"--block", block, in, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(fileBytes(out), reference);
    }
}

TEST_F(Render, PresetsLoadByNameBeforeTheSets) {
    const std::string in =
        input("in.wav", drumHits(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 12000));
    // User presets in a preset folder of this test's own.
    folder_.write("presets/io.tvq.dorv/My Laser.txt",
                  "kit-state 1\namount=100\nfrequency=900\npinch=85\ndirection=0\n"
                  "hits_only=0\nsensitivity=50\nmix=100\ndelta=0\n");
    // Only two keys are given. The last case below relies on the others staying at their defaults,
    // as they do in a render that sets just these two.
    folder_.write("presets/io.tvq.dorv/Low.txt", "kit-state 1\namount=60\nfrequency=180\n");
    // A named object, so that it lasts until the test ends; an unnamed temporary would be
    // destroyed before the first render.
    const rendertest::PresetFolder presets(path("presets"));
    struct Case {
        std::vector<std::string> preset, sets;
    };
    // Each preset is paired with the --set arguments that must give the same file. "My Laser"
    // writes direction and the switches as numbers where kLaser uses words. In the last case Low's
    // amount of 60 gives way to 100 while its frequency of 180 stays. Keys left out of the sets
    // for "Pew Pew" must be at their defaults in that preset.
    const Case cases[] = {
        {{"--preset", "Laser"}, kLaser},
        {{"--preset", "Pew Pew"},
         {"--set", "amount=80", "--set", "frequency=1500", "--set", "pinch=95", "--set",
          "hits_only=on", "--set", "sensitivity=55"}},
        {{"--preset", "My Laser"}, kLaser},
        // --set wins over the preset, wherever it stands.
        {{"--set", "amount=100", "--preset", "Low"},
         {"--set", "amount=100", "--set", "frequency=180"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.preset));
        // Both output names are reused by every case. Stopping on a failed render keeps files left
        // by the previous case from being compared.
        ASSERT_EQ(render(c.preset + std::vector<std::string>{in, path("preset.wav")}).exitCode, 0);
        ASSERT_EQ(render(c.sets + std::vector<std::string>{in, path("sets.wav")}).exitCode, 0);
        EXPECT_EQ(fileBytes(path("preset.wav")), fileBytes(path("sets.wav")));
        // Had neither render processed anything, the two files would match each other; they must
        // also differ from the input.
        EXPECT_NE(fileBytes(path("preset.wav")), fileBytes(in));
    }
}

TEST_F(Render, OutputMayReplaceItsInput) {
    const Sound source = drumHits(kFloatWav, 2, 44100, 3000);
    const std::string file = input("in.wav", source);
    // The same path is input and output. `source` stays in memory, so the result can still be
    // compared once the file has been replaced.
    const ToolRun run = renderProbe({"--set", "gain=0.5", file, file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound result = readSound(file);
    ASSERT_EQ(result.frames(), source.frames());
    // Output frame 0 is source frame 64 at half gain, as the tool drops the latency. The right
    // channel is the one looked at.
    EXPECT_EQ(result.at(0, 1), source.at(kProbeLatency, 1) * 0.5f);
    EXPECT_FALSE(fs::exists(file + ".part"));
}

TEST_F(Render, ErrorsPrintOneLineExitNonZeroAndLeaveTheOutputAlone) {
    const std::string in = input("in.wav", drumHits(kFloatWav, 2, 48000, 1000));
    const std::string surround = input("six.wav", drumHits(kFloatWav, 6, 48000, 1000));
    folder_.write("notes.txt", "not audio");
    folder_.write("junk.state", "no state here");
    fs::create_directory(path("folder"));
    const std::string out = path("out.wav");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is only a fragment to be found in the error line, so cases can leave out
    // wording that follows, such as the full list of known parameters.
    const std::vector<Case> cases = {
        {{path("missing.wav"), out},
         "cannot read \"" + path("missing.wav") + "\": No such file or directory"},
        {{path("notes.txt"), out}, "cannot read \"" + path("notes.txt") + "\": "},
        {{surround, out}, "has 6 channels"},
        {{"--set", "loudness=3", in, out}, "unknown parameter \"loudness\" (known: amount, "},
        {{"--set", "hits-only=on", in, out}, "unknown parameter \"hits-only\""},
        {{"--set", "frequency=fast", in, out}, "bad value \"fast\" for Frequency"},
        {{"--set", "hits_only=maybe", in, out}, "bad value \"maybe\" for Hits Only"},
        {{"--set", "amount", in, out}, "--set takes KEY=VALUE"},
        {{"--preset", "No Such Preset", in, out}, "unknown preset \"No Such Preset\""},
        {{"--state", path("missing.state"), in, out},
         "cannot read state file \"" + path("missing.state") + "\": No such file or directory"},
        {{"--state", path("folder"), in, out},
         "cannot read state file \"" + path("folder") + "\": not a file"},
        {{"--state", path("junk.state"), in, out},
         "the plug-in refused the state in \"" + path("junk.state") + "\""},
        {{"--block", "0", in, out}, "bad block size \"0\""},
        {{"--block", "64k", in, out}, "bad block size \"64k\""},
        {{"--plugin", path("missing.clap"), in, out}, "missing.clap"},
        {{"--volume", "11", in, out}, "unknown option --volume"},
        {{"--preset"}, "--preset needs a value"},
        {{in}, "needs an input and an output file"},
        {{in, out, out}, "too many files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Written anew for every case, so that damage done by one bad command line is not carried
        // into the check of the next.
        folder_.write("out.wav", "earlier");
        const ToolRun run = render(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // test. Together with the newline count it pins the error to one prefixed line.
        EXPECT_EQ(run.err.rfind("dorv-render: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(fileBytes(out), "earlier");
        EXPECT_FALSE(fs::exists(out + ".part"));
    }
}

TEST_F(Render, HelpExplainsUsageWithoutNamingTheBuildFolder) {
    const ToolRun run = render({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    for (const char* part :
         {"Usage: dorv-render [OPTIONS] INPUT OUTPUT", "--preset NAME", "--set KEY=VALUE",
          "--state FILE", "--block N", "mono", "stereo", "CLAP_PATH", "~/.clap", "/usr/lib/clap"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    // A build path compiled into the tool would show up here; the help may name only the general
    // search folders.
    EXPECT_EQ(run.out.find(fs::path(DORV_CLAP_PATH).parent_path().string()), std::string::npos);

    const ToolRun version = render({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "dorv-render " DORV_VERSION "\n");
}

TEST_F(Render, FindsThePluginAlongTheClapSearchPath) {
    const std::string in = input("in.wav", drumHits(kFloatWav, 2, 48000, 4800));
    const std::string out = path("out.wav");
    // Folders holding dorv.clap (a link to this build's) or nothing.
    for (const char* folder : {"first", "second", "home/.clap"}) {
        fs::create_directories(path(folder));
        // "first" stays empty, so the search has to pass a folder that exists but holds no
        // plug-in.
        if (std::string(folder) != "first")
            fs::create_symlink(DORV_CLAP_PATH, fs::path(path(folder)) / "dorv.clap");
    }
    // Copied into a string before setenv, because the pointer from getenv may no longer be valid
    // once the variable changes.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", path("home").c_str(), 1);
    struct Case {
        const char* clapPath;  // null: unset
        std::vector<std::string> args;
        std::string loaded;  // empty: none found
    };
    // Must outlive `cases`, which keep pointers into its text. "missing" is never created, so the
    // search must also pass over a folder that does not exist.
    const std::string list = path("first") + ":" + path("missing") + ":" + path("second");
    // In order: the first folder on the list that has the plug-in wins; an unset CLAP_PATH falls
    // back to ~/.clap; an empty one does the same; and --plugin beats a list that would have found
    // another copy.
    const Case cases[] = {
        {list.c_str(), {}, path("second") + "/dorv.clap"},
        {nullptr, {}, path("home") + "/.clap/dorv.clap"},
        {"", {}, path("home") + "/.clap/dorv.clap"},
        {list.c_str(), {"--plugin", DORV_CLAP_PATH}, DORV_CLAP_PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clapPath ? c.clapPath : "CLAP_PATH unset");
        if (c.clapPath)
            setenv("CLAP_PATH", c.clapPath, 1);
        else
            unsetenv("CLAP_PATH");
        const ToolRun run = render(c.args + std::vector<std::string>{"--verbose", in, out});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The whole of stderr is compared, so --verbose must add exactly this line and nothing
        // else.
        EXPECT_EQ(run.err, "dorv-render: loaded " + c.loaded + "\n");
    }
    // Nowhere to be found: one line that names the folders searched.
    fs::remove(path("second") + "/dorv.clap");
    // These are links, and fs::remove deletes the link itself, so the built plug-in stays in
    // place.
    fs::remove(path("home") + "/.clap/dorv.clap");
    setenv("CLAP_PATH", list.c_str(), 1);
    // A plug-in installed on the machine would be found here and the render would succeed, so the
    // check runs only where there is none.
    if (!fs::exists("/usr/lib/clap/dorv.clap")) {
        const ToolRun run = render({in, out});
        EXPECT_EQ(run.exitCode, 1);
        // Folders are named in search order: those of CLAP_PATH, even the one that does not exist,
        // then ~/.clap, then the system folder.
        EXPECT_EQ(run.err, "dorv-render: dorv.clap is in none of " + path("first") + ", " +
                               path("missing") + ", " + path("second") + ", " + path("home") +
                               "/.clap, /usr/lib/clap (set CLAP_PATH or give --plugin PATH)\n");
    }
    // Reached even when a check above has failed, since after HOME is changed the test uses only
    // EXPECT, which does not return early.
    setenv("HOME", home.c_str(), 1);
}

TEST_F(Render, FloatFilesCarryNoTimeOfWriting) {
    // libsndfile would add a peak chunk stamped with the current second, so
    // two renders a moment apart would differ in their headers.
    const std::string in = input("in.wav", drumHits(kFloatWav, 2, 48000, 4800));
    ASSERT_EQ(render({in, path("out.wav")}).exitCode, 0);
    // Looks for the chunk's name in the raw bytes. The zero bytes of a binary file do not cut the
    // search short, as std::string goes by its stored length.
    EXPECT_EQ(fileBytes(path("out.wav")).find("PEAK"), std::string::npos);
}

}  // namespace
