// FramesFolder: a new folder under TMPDIR (else /tmp) for the frames the
// editor captures, removed however the program ends: by the destructor on
// its way out (errors and stop signals included), and when the program dies
// without it (a crash, SIGKILL) by a small keeper process that waits for the
// program's end. The keeper is forked: make the folder before any thread or
// X connection exists.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace viewer {

class FramesFolder {
  public:
    // Null, with one line in *error, when the folder or its keeper cannot be made.
    static std::unique_ptr<FramesFolder> create(std::string* error);
    // Removes the folder and all in it.
    ~FramesFolder();
    FramesFolder(const FramesFolder&) = delete;
    FramesFolder& operator=(const FramesFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit FramesFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

}  // namespace viewer
