// OutputFile on POSIX: the temporary file is made with O_EXCL under a random
// name, and a handler for the signals that end a program from outside
// removes it.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>

namespace render {
namespace {

// The most symlinks followed from one name, as the kernel does.
constexpr int kMaxLinks = 40;
// How much of the target's name the temporary file's name repeats: with the
// dots and the random part it stays below NAME_MAX.
constexpr size_t kNameKept = 200;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file the signal handler removes while `armed`.
char temporaryPath[PATH_MAX];
volatile sig_atomic_t armed = 0;
struct sigaction previousActions[std::size(kEndingSignals)];

extern "C" void removeTemporaryAndEnd(int signal) {
    if (armed) unlink(temporaryPath);
    // SA_RESETHAND has put the default action back: the signal, raised again,
    // ends the process as it would have without us, once this returns.
    raise(signal);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

void arm(const std::string& temporary) {
    std::memcpy(temporaryPath, temporary.c_str(), temporary.size() + 1);
    armed = 1;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_mask = endingSignals();
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
        // A signal the caller ignores (nohup) stays ignored.
        if (previousActions[i].sa_handler != SIG_IGN)
            sigaction(kEndingSignals[i], &action, nullptr);
    }
}

void disarm() {
    if (!armed) return;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    armed = 0;
}

// The folder part of `path`, with its '/'; empty for a bare name.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// What `path` names once the symlinks at its end are followed, whether or not
// the last one leads to a file yet. A loop ends on a symlink, which the caller
// then cannot open (ELOOP).
std::string followLinks(std::string path) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) == sizeof target) break;
        std::string next(target, size_t(n));
        if (next.front() != '/') next.insert(0, folderOf(path));
        path = std::move(next);
    }
    return path;
}

// Six random letters or digits.
std::string randomPart(std::random_device& random) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string part(6, ' ');
    for (char& c : part) c = kChars[random() % (sizeof kChars - 1)];
    return part;
}

// A new file beside `target`, ".NAME.XXXXXX", made with O_EXCL so that it is
// never a file that was there; the signal handler armed for it. -1 with errno
// set when none can be made.
int createTemporary(const std::string& target, std::string* temporary) {
    const std::string folder = folderOf(target);
    const std::string stem = "." + target.substr(folder.size()).substr(0, kNameKept) + ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = folder + stem + randomPart(random);
        if (temporary->size() >= sizeof temporaryPath) {
            errno = ENAMETOOLONG;
            return -1;
        }
        // No signal may end the process between making the file and arming
        // the handler that removes it.
        const sigset_t ending = endingSignals();
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &ending, &previous);
        const int fd = ::open(temporary->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int openError = errno;
        if (fd >= 0) arm(*temporary);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        errno = openError;
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Flushes the folder's entry for a renamed file to disk. Some file systems
// cannot sync a folder (EINVAL); an unreadable folder cannot be opened for it.
int syncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int result = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return result;
}

std::string cannotWrite(const std::string& path, int error) {
    return "cannot write \"" + path + "\": " + std::strerror(error);
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::string* error) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        *error = cannotWrite(path, errno);
        return nullptr;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        *error = cannotWrite(path, EISDIR);
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO or a device, written in place. A reader that leaves a FIFO
        // is then a write error (EPIPE), not the end of the process.
        std::signal(SIGPIPE, SIG_IGN);
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            *error = cannotWrite(path, errno);
            return nullptr;
        }
        return std::unique_ptr<OutputFile>(new OutputFile(fd, path, path, ""));
    }

    const std::string target = followLinks(path);
    std::string temporary;
    const int fd = createTemporary(target, &temporary);
    if (fd < 0) {
        *error = cannotWrite(path, errno);
        return nullptr;
    }
    // Made as 0666 less the umask, as a new file is; a file replaced keeps its mode.
    std::unique_ptr<OutputFile> file(new OutputFile(fd, path, target, temporary));
    if (exists && fchmod(fd, st.st_mode & 07777) != 0) {
        *error = cannotWrite(path, errno);
        return nullptr;
    }
    return file;
}

OutputFile::OutputFile(int fd, std::string path, std::string target, std::string temporary)
    : fd_(fd),
      path_(std::move(path)),
      target_(std::move(target)),
      temporary_(std::move(temporary)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (temporary_.empty()) return;
    unlink(temporary_.c_str());
    disarm();
}

bool OutputFile::commit(std::string* error) {
    int failed = 0;
    if (!temporary_.empty() && fsync(fd_) != 0) failed = errno;
    if (close(std::exchange(fd_, -1)) != 0 && !failed) failed = errno;
    if (!failed && !temporary_.empty()) {
        if (rename(temporary_.c_str(), target_.c_str()) != 0) {
            failed = errno;
        } else {
            temporary_.clear();
            disarm();
            failed = syncFolder(folderOf(target_));
        }
    }
    if (failed) *error = cannotWrite(path_, failed);
    return !failed;
}

}  // namespace render
