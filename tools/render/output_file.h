// OutputFile: where a tool writes a file the user named, without ever losing
// what was there. A regular file (or the file a chain of symlinks leads to,
// there or not yet) is written as a new file of a unique name in the same
// folder, which commit() flushes to disk and renames over it, with the old
// file's permissions; the symlinks stay. Anything else already there (a
// FIFO, a device) is written in place, never replaced. Until commit(), the
// temporary file is removed when the object goes and when SIGINT, SIGTERM or
// SIGHUP ends the process. One at a time per process; main thread only.
#pragma once

#include <memory>
#include <string>

namespace render {

class OutputFile {
  public:
    // Null, with one line in *error, when `path` cannot be written.
    static std::unique_ptr<OutputFile> open(const std::string& path, std::string* error);
    // Closes the file; without commit(), removes the temporary file.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The file descriptor to write to, open for reading and writing when it
    // is a temporary file (it can seek), else for writing.
    int descriptor() const { return fd_; }
    // Writes the file to disk, closes it and puts it in place. False, with
    // one line in *error, when any of that fails; the old file then stays.
    bool commit(std::string* error);

  private:
    OutputFile(int fd, std::string path, std::string target, std::string temporary);

    int fd_;
    std::string path_;       // as the user gave it, for messages
    std::string target_;     // the file it names once the symlinks are followed
    std::string temporary_;  // empty when written in place
};

}  // namespace render
