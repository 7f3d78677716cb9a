// Replacing a file whole so that a crash, a kill or a full disk leaves either
// the old text or the new one, never a mix:
//  - a symlink is followed to its final target, which is replaced while the
//    link stays a link;
//  - the new text goes to a temporary file beside the target
//    (".NAME.kit-PID-RANDOM.tmp"), created exclusively, with the target's mode
//    and owner, flushed to disk, renamed over the target, and the folder is
//    flushed after it;
//  - temporary files of that naming (and of the naming older builds used)
//    whose writer is gone are removed at the next replace of the same file;
//  - a target that is a device or a FIFO is written directly, never replaced.
// Errors come back as one line of the system's own text. Nothing throws.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace atomic_file {

// Replaces the file at `path` with `data`. False, with one line in *error,
// when that fails; the file then stays as it was.
bool replace(const std::filesystem::path& path, std::string_view data, std::string* error);

// Reads the file at `path` (nothing when it does not exist), hands it to
// `change` and replaces the file with the result, all under a lock that every
// update of the same file, in any process, waits for: so that two writers'
// changes both land.
// False, with one line in *error, when reading, locking or writing fails.
bool update(const std::filesystem::path& path,
            const std::function<std::string(const std::optional<std::string>&)>& change,
            std::string* error);

}  // namespace atomic_file
