// clap-info run as a user would run it.
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifdef _WIN32
// cmd.exe runs the command; the pipe is read in text mode.
#define popen _popen
#define pclose _pclose
// _pclose returns the exit code itself and not a wait status, so these two pass it through.
#define WIFEXITED(status) true
#define WEXITSTATUS(status) (status)
constexpr const char* kNullDevice = "NUL";
#else
#include <sys/wait.h>
constexpr const char* kNullDevice = "/dev/null";
#endif

namespace {

// The exit code is -1 when the pipe could not be opened or the command did not exit normally.
struct ToolRun {
    int exitCode;
    std::string out;
};

// Runs clap-info with `args`, keeping stdout or stderr.
ToolRun clapInfo(const std::string& args, bool keepStderr) {
    const std::string tool = std::filesystem::path(CLAP_INFO_PATH).make_preferred().string();
    // The order of the redirections matters: `2>&1 >` first points stderr at the pipe and then
    // drops stdout. Swapped, both would end in the null device.
    const std::string command = tool + " " + args + (keepStderr ? " 2>&1 >" : " 2>") + kNullDevice;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string text;
    char buffer[4096];
    // Reads to the end before closing, so the tool can finish writing. Appending by count keeps
    // zero bytes.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ClapInfo, DescribesAPlugInFile) {
    const ToolRun run = clapInfo(PROBE_PATH, false);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Each entry may match anywhere in the output, so their order is not tested. An entry that
    // ends in a line break also fixes the end of its line: one more extension listed there would
    // fail it.
    for (const char* line : {
             "entry CLAP version: 1.2.6",
             "plug-ins: 1",
             "plug-in 0: kit.test.probe",
             "  name: Probe",
             "  features: audio-effect stereo",
             "  extensions: clap.params clap.state clap.audio-ports clap.latency "
             "clap.timer-support clap.context-menu/1\n",
             "  parameters: 3",
             "[0] id 7 \"Gain\" module \"Main\" range [0, 2] default 1 (\"1.00 x\") "
             "flags automatable",
             "[1] id 9 \"Mode\" range [0, 3] default 0 (\"A\") flags stepped enum",
             "  audio inputs: 1\n    [0] id 0 \"In\" 2 channels, type stereo, flags main, "
             "in-place with 1",
             "  latency: 64 samples at 48000 Hz",
             "  host extensions asked for: clap.log clap.thread-check clap.params "
             "clap.timer-support\n",
         }) {
        EXPECT_TRUE(has(run.out, line)) << "missing: " << line << "\n" << run.out;
    }
}

TEST(ClapInfo, ListsThePresetsOfAPlugIn) {
    // An empty preset folder: the factory presets alone.
    const testsupport::Env presets("KIT_PRESETS",
                                   testsupport::scratchFolder("clap-info", "presets").string());
    const ToolRun run = clapInfo(DORV_CLAP_PATH, false);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The first entry is one unbroken run of lines, so it also fixes that "Laser" is listed first.
    for (const char* line : {
             "preset provider: io.tvq.dorv.presets \"Dorv presets\" vendor Tolvo\n"
             "  file type: Dorv preset (.txt)\n"
             "  location: \"Dorv factory presets\" in the plug-in, flags factory\n"
             "  presets: 15\n"
             "    \"Laser\" [Laser] factory\n",
             "    \"Transient Blur\" [Subtle] factory\n",
         }) {
        EXPECT_TRUE(has(run.out, line)) << "missing: " << line << "\n" << run.out;
    }
}

TEST(ClapInfo, FailsWithOneLine) {
    // A missing file, a file that is not a plug-in (this source), and a third path that must fail
    // in the same way.
    for (const std::string path : {"/no/such/file.clap", __FILE__, PROBE_INIT_FAILS_PATH}) {
        SCOPED_TRACE(path);
        const ToolRun run = clapInfo(path, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.rfind("clap-info: error: ", 0), 0u) << run.out;
        // The first line break must be the last character, which rules out a second line.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    }
    // A call without arguments has its own exit code, apart from the 1 for a file that fails.
    EXPECT_EQ(clapInfo("", true).exitCode, 2);
}

}  // namespace
