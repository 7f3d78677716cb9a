// What atomic_file needs of the operating system, one source file per
// platform (atomic_file_posix.cpp, atomic_file_win32.cpp). Every failure
// comes back as false or nothing with one line of the system's text.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace atomic_file::system {

using Path = std::filesystem::path;

enum class Kind { Missing, File, Folder, Other };

// `path` with every symlink followed (relative links from the link's folder);
// the path itself when it names nothing yet.
std::optional<Path> finalTarget(const Path& path, std::string* error);
std::optional<Kind> kindOf(const Path& path, std::string* error);

long processId();
// True unless the system says no process of that id runs.
bool processAlive(long pid);

enum class Made { Done, Taken, Failed };
// Creates `temp` exclusively (Taken when it exists), with the mode and owner
// of `like` when that exists, writes `data` and flushes it to disk.
Made writeNew(const Path& temp, const Path& like, std::string_view data, std::string* error);
// Writes `data` into an existing device or FIFO as it stands.
bool writeInPlace(const Path& target, std::string_view data, std::string* error);
// Renames `temp` over `target`, then flushes their folder.
bool moveOver(const Path& temp, const Path& target, std::string* error);

// An exclusive lock that every update of `target` takes, held until the
// object goes; a process that dies lets go of it. Neither leaves a file
// behind: POSIX locks the target's folder, Windows a mutex named after the
// target's path.
class Lock {
  public:
    virtual ~Lock() = default;
};
std::unique_ptr<Lock> lockFor(const Path& target, std::string* error);

}  // namespace atomic_file::system
