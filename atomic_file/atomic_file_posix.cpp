/*
 * Carries out the file steps with plain POSIX calls: resolving links, creating and flushing the
 * temporary file, renaming it and locking. Each step turns errno into text through fail, whose
 * false return lets a caller report and leave in one statement. The caller runs writeNew before
 * moveOver, so the data is on disk before the target's name points to it.
 */
#include "system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace atomic_file::system {
namespace {

bool fail(std::string* error, int code) {
    *error = std::strerror(code);
    return false;
}

// A write may take only part of the data, so the loop goes on from `done`. A write of 0 bytes is
// reported as a full disk, or the loop might never end.
bool writeAll(int fd, std::string_view data, std::string* error) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(error, n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    return true;
}

class FileLock final : public Lock {
  public:
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock() override { ::close(fd_); }

  private:
    int fd_;
};

}  // namespace

std::optional<Path> finalTarget(const Path& path, std::string* error) {
    Path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            // A link to a name that does not exist yet ends here too, so the file is created where
            // the link points.
            if (errno == ENOENT) return current;
            fail(error, errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return current;
        // One byte more than the link needs shows whether it grew after lstat: with a size of 5,
        // reading 5 is complete, while 6 fills the buffer and may be cut. Some links report size 0
        // and get PATH_MAX.
        std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || size_t(n) >= link.size()) {
            fail(error, n < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        const Path next(std::string(link.data(), size_t(n)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    fail(error, ELOOP);
    return std::nullopt;
}

std::optional<Kind> kindOf(const Path& path, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Kind::Missing;
        fail(error, errno);
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) return Kind::File;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

long processId() {
    return long(::getpid());
}

bool processAlive(long pid) {
    // Signal 0 only checks. A refusal such as EPERM still means the process exists. Ids of 0 and
    // below would address process groups, and one above INT_MAX would be changed by the cast.
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

Made writeNew(const Path& temp, const Path& like, std::string_view data, std::string* error) {
    struct stat st;
    const bool existing = ::stat(like.c_str(), &st) == 0;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          existing ? st.st_mode & 0777 : 0666);
    if (fd < 0) {
        if (errno == EEXIST) return Made::Taken;
        fail(error, errno);
        return Made::Failed;
    }
    if (existing) {
        // The umask may have cut the mode; someone else's file keeps its owner
        // when we may give it.
        ::fchmod(fd, st.st_mode & 07777);
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) ::fchmod(fd, st.st_mode & 0777);
    }
    bool written = writeAll(fd, data, error);
    // Without this flush a crash after the rename could leave the target's name on missing data.
    if (written && ::fsync(fd) != 0) written = fail(error, errno);
    if (::close(fd) != 0 && written) written = fail(error, errno);
    if (!written) {
        ::unlink(temp.c_str());
        return Made::Failed;
    }
    return Made::Done;
}

bool writeInPlace(const Path& target, std::string_view data, std::string* error) {
    // Without a reader a FIFO refuses at once instead of waiting for one.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(error, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool written = writeAll(fd, data, error);
    ::close(fd);
    return written;
}

bool moveOver(const Path& temp, const Path& target, std::string* error) {
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(error, errno);
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new text is already in place, so a failed folder flush is not reported: false would tell
    // the caller that the old file remained.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

// The lock is on the folder because the target may not exist, and each rename puts a new file
// under its name, which would leave waiters locking the old one. Updates of different files in one
// folder therefore wait for each other.
std::unique_ptr<Lock> lockFor(const Path& target, std::string* error) {
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno);
        return nullptr;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        fail(error, errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileLock>(fd);
}

}  // namespace atomic_file::system
