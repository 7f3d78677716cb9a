#include "frames_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace viewer {
namespace {

namespace fs = std::filesystem;

// The keeper: holds nothing of the program's but the read end of a pipe whose
// write end only the program holds, and removes `folder` when the pipe ends,
// that is when the program has ended, however it did. A Ctrl+C or a hang-up
// that reaches the whole process group leaves it waiting for that.
[[noreturn]] void keep(const std::string& folder, int pipe) {
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) std::signal(s, SIG_IGN);
    dup2(pipe, 3);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    close_range(4, ~0u, 0);
    char byte;
    while (read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);  // nothing left to do when the program removed it
    _exit(0);
}

}  // namespace

std::unique_ptr<FramesFolder> FramesFolder::create(std::string* error) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        *error = "cannot make a folder for the frames: " + ec.message();
        return nullptr;
    }
    std::string pattern = (base / "dorv-view-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *error = "cannot make a folder for the frames in \"" + base.string() +
                 "\": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<FramesFolder> folder(new FramesFolder(pattern));
    // Only this process holds the write end: no program it starts inherits it.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = std::string("cannot watch the frames folder: ") + std::strerror(errno);
        return nullptr;
    }
    const pid_t keeper = fork();
    if (keeper == 0) keep(pattern, ends[0]);
    const int forkError = errno;
    close(ends[0]);
    if (keeper < 0) {
        close(ends[1]);
        *error = std::string("cannot watch the frames folder: ") + std::strerror(forkError);
        return nullptr;
    }
    return folder;  // ends[1] stays open until the program ends
}

FramesFolder::~FramesFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace viewer
