// Where dorv-render puts its output: through symlinks, into FIFOs and devices,
// beside files that look like its own temporary, against a second render of
// the same output, and when it is stopped by a signal half way.
#include "sound_files.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rendertest::drumHits;
using rendertest::fileBytes;
using rendertest::readSound;
using rendertest::RunningTool;
using rendertest::ToolRun;

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// The names in `folder`, sorted.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The files in `folder` (a path ending in '/') that process `pid` has open.
std::vector<std::string> openFilesIn(pid_t pid, const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path target = fs::read_symlink(it->path(), ec);
        if (!ec && target.string().starts_with(folder)) paths.push_back(target.string());
        ec.clear();
    }
    return paths;
}

// The write end of a FIFO a render reads as its INPUT: the test decides how
// far the render gets. Opened read-write, so that it never waits for the reader.
class FifoInput {
  public:
    explicit FifoInput(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
    }
    ~FifoInput() { end(); }
    FifoInput(const FifoInput&) = delete;
    FifoInput& operator=(const FifoInput&) = delete;

    // Writes all of `bytes`, waiting while the pipe is full; false when the
    // reader has taken none of it for 30 s.
    bool feed(std::string_view bytes) {
        while (!bytes.empty()) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 30000) != 1) return false;
            const ssize_t n = write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno != EAGAIN) return false;
            if (n > 0) bytes.remove_prefix(size_t(n));
        }
        return true;
    }
    // The reader sees the end of the file.
    void end() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// All a writer puts into the FIFO `path` until it closes it; what came
// within 30 s when none does.
std::string readFifo(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    char buffer[65536];
    for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 30000) == 1;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN)) break;
        if (n > 0) bytes.append(buffer, size_t(n));
    }
    close(fd);
    return bytes;
}

// Waits up to 30 s for `pid` to hold a file of `folder` open other than `input`.
std::string waitForOutputOpen(pid_t pid, const std::string& folder, const std::string& input) {
    for (int i = 0; i < 6000; ++i) {
        for (const std::string& path : openFilesIn(pid, folder))
            if (path != input) return path;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

class RenderOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("CLAP_PATH", fs::path(DORV_CLAP_PATH).parent_path().c_str(), 1);
        source_ = folder_.path("in.wav");
        ASSERT_TRUE(rendertest::writeSound(source_, drumHits(kFloatWav, 2, 48000, 48000)));
    }

    std::string path(const std::string& name) const { return folder_.path(name); }
    static ToolRun render(const std::vector<std::string>& args) {
        return rendertest::runTool(DORV_RENDER_PATH, args);
    }
    // dorv-render's arguments for the probe at `gain`, from `in` to `out`.
    static std::vector<std::string> probeArgs(const char* gain, const std::string& in,
                                              const std::string& out) {
        return {"--plugin", PROBE_PATH, "--set", std::string("gain=") + gain, in, out};
    }

    rendertest::TempFolder folder_;
    std::string source_;
};

TEST_F(RenderOutput, WritesThroughSymlinksAndKeepsModes) {
    fs::create_directory(path("real"));
    folder_.write("real/target.wav", "earlier");
    chmod(path("real/target.wav").c_str(), 0640);
    folder_.write("plain.wav", "earlier");
    chmod(path("plain.wav").c_str(), 0604);
    fs::create_symlink("real/target.wav", path("link.wav"));
    fs::create_symlink("link.wav", path("chain.wav"));
    fs::create_symlink("real/new.wav", path("dangling.wav"));
    const mode_t mask = umask(027);
    struct Case {
        const char* output;  // the name given
        const char* lands;   // the file that then holds the sound
        int mode;            // the old file's; a new file's is 0666 less the umask
    };
    const Case cases[] = {
        {"link.wav", "real/target.wav", 0640},  {"chain.wav", "real/target.wav", 0640},
        {"dangling.wav", "real/new.wav", 0640}, {"plain.wav", "plain.wav", 0604},
        {"new.wav", "new.wav", 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const bool wasLink = fs::is_symlink(path(c.output));
        const ToolRun run = render({source_, path(c.output)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(fs::is_symlink(path(c.output)), wasLink);
        EXPECT_EQ(readSound(path(c.lands)).frames(), 48000);
        EXPECT_EQ(modeOf(path(c.lands)), c.mode);
    }
    umask(mask);
    EXPECT_EQ(namesIn(path("")),
              (std::set<std::string>{"chain.wav", "dangling.wav", "in.wav", "link.wav", "new.wav",
                                     "plain.wav", "real"}));
    EXPECT_EQ(namesIn(path("real")), (std::set<std::string>{"new.wav", "target.wav"}));
}

TEST_F(RenderOutput, DevicesAndFifosAreWrittenInPlaceNeverReplaced) {
    fs::create_symlink("/dev/null", path("null.wav"));
    fs::create_symlink("/dev/full", path("full.wav"));
    struct Case {
        const char* output;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"null.wav", 0, ""},
        {"full.wav", 1, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ToolRun run = render({source_, path(c.output)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err,
                      "dorv-render: cannot write \"" + path(c.output) + "\": " + c.message + "\n");
        }
        EXPECT_TRUE(fs::is_symlink(path(c.output)));
        EXPECT_TRUE(fs::is_character_file(path(c.output)));
    }

    // A FIFO gets the sound as it is made, for formats that can be written
    // in one pass; for the others it stays a FIFO and the render fails.
    const std::string flac = path("in.flac");
    ASSERT_TRUE(
        rendertest::writeSound(flac, drumHits(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 48000)));
    for (const std::string& in : {flac, source_}) {
        SCOPED_TRACE(in);
        const std::string fifo = path("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::future<std::string> read = std::async(std::launch::async, readFifo, fifo);
        const ToolRun run = render({in, fifo});
        const std::string got = read.get();
        EXPECT_TRUE(fs::is_fifo(fifo));
        if (in == flac) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            const std::string copy = folder_.write("copy.flac", got);
            EXPECT_EQ(readSound(copy).frames(), 48000);
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err.rfind("dorv-render: cannot write \"" + fifo + "\": ", 0), 0u)
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        fs::remove(fifo);
    }
}

TEST_F(RenderOutput, NeverTouchesFilesNamedLikeItsTemporary) {
    // An input named as the old temporary, the user's own notes.wav.part, and
    // a .part that is a symlink to someone else's file.
    const std::string take = path("take.wav.part");
    fs::copy_file(source_, take);
    const std::string takeBytes = fileBytes(take);
    folder_.write("notes.wav.part", "my notes");
    folder_.write("victim.txt", "victim");
    fs::create_symlink("victim.txt", path("out.wav.part"));

    for (const auto& [in, out] :
         {std::pair{take, path("take.wav")}, std::pair{source_, path("notes.wav")},
          std::pair{source_, path("out.wav")}}) {
        SCOPED_TRACE(out);
        const ToolRun run = render({in, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readSound(out).frames(), 48000);
    }
    EXPECT_TRUE(fileBytes(take) == takeBytes);
    EXPECT_TRUE(fileBytes(path("notes.wav.part")) == "my notes");
    EXPECT_TRUE(fileBytes(path("victim.txt")) == "victim");
    EXPECT_EQ(namesIn(path("")),
              (std::set<std::string>{"in.wav", "notes.wav", "notes.wav.part", "out.wav",
                                     "out.wav.part", "take.wav", "take.wav.part", "victim.txt"}));
}

TEST_F(RenderOutput, TwoRendersToOneOutputEachLeaveAWholeFile) {
    ASSERT_EQ(render(probeArgs("0.5", source_, path("half.wav"))).exitCode, 0);
    ASSERT_EQ(render(probeArgs("0.25", source_, path("quarter.wav"))).exitCode, 0);
    const std::string half = fileBytes(path("half.wav")), quarter = fileBytes(path("quarter.wav"));
    ASSERT_NE(half, quarter);

    // Both renders read their input from a FIFO: each is held half way, with
    // its output open, until the other has got as far.
    const std::string bytes = fileBytes(source_);
    const std::string out = path("out.wav");
    FifoInput inA(path("a.fifo")), inB(path("b.fifo"));
    RunningTool a(DORV_RENDER_PATH, probeArgs("0.5", path("a.fifo"), out));
    RunningTool b(DORV_RENDER_PATH, probeArgs("0.25", path("b.fifo"), out));
    const std::string_view first = std::string_view(bytes).substr(0, bytes.size() / 2);
    ASSERT_TRUE(inA.feed(first));
    ASSERT_TRUE(inB.feed(first));
    ASSERT_NE(waitForOutputOpen(a.pid(), path(""), path("a.fifo")), "");
    ASSERT_NE(waitForOutputOpen(b.pid(), path(""), path("b.fifo")), "");
    const std::string_view rest = std::string_view(bytes).substr(first.size());
    ASSERT_TRUE(inA.feed(rest));
    inA.end();
    const ToolRun runA = a.finish();
    ASSERT_TRUE(inB.feed(rest));
    inB.end();
    const ToolRun runB = b.finish();

    EXPECT_EQ(runA.exitCode, 0) << runA.err;
    EXPECT_EQ(runB.exitCode, 0) << runB.err;
    EXPECT_TRUE(fileBytes(out) == quarter) << "the last one to finish wins, whole";
    EXPECT_EQ(namesIn(path("")), (std::set<std::string>{"a.fifo", "b.fifo", "half.wav", "in.wav",
                                                        "out.wav", "quarter.wav"}));
}

TEST_F(RenderOutput, ASignalHalfWayRemovesTheTemporaryAndKeepsTheOldFile) {
    const std::string bytes = fileBytes(source_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        folder_.write("out.wav", "earlier");
        FifoInput in(path("in.fifo"));
        RunningTool run(DORV_RENDER_PATH, {path("in.fifo"), path("out.wav")});
        ASSERT_TRUE(in.feed(std::string_view(bytes).substr(0, bytes.size() / 2)));
        const std::string temporary = waitForOutputOpen(run.pid(), path(""), path("in.fifo"));
        ASSERT_NE(temporary, "");
        ASSERT_EQ(kill(run.pid(), signal), 0);
        const ToolRun ended = run.finish();
        EXPECT_NE(ended.exitCode, 0);
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_TRUE(fileBytes(path("out.wav")) == "earlier");
        EXPECT_EQ(namesIn(path("")), (std::set<std::string>{"in.fifo", "in.wav", "out.wav"}));
        in.end();
        fs::remove(path("in.fifo"));
    }
}

}  // namespace
