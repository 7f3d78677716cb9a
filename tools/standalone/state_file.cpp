/*
 * Moves the plug-in's state between memory and one file. Loading checks the path's type and size
 * before it reads, and calls the plug-in only once the bytes are in memory. Missing and Damaged
 * stay apart because main saves at exit after the first but not after the second. Both ways of
 * saving end in saveStateBytes, which a lost X connection uses directly.
 */
#include "state_file.h"

#include "atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace standalone {
namespace {

// A state larger than this is no state file.
constexpr uintmax_t kMaxStateBytes = 16 << 20;

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace

std::string defaultStatePath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty or relative value falls through to HOME: "cfg" with HOME=/home/u gives
    // /home/u/.config.
    if (config && std::filesystem::path(config).is_absolute())
        base = config;
    else if (home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return (base / "Tolvo" / "dorv-standalone.state").string();
}

StateLoad loadStateFile(kithost::Instance& plugin, const std::string& path, std::string* message) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before ec, which a missing path can set too; the other order would report a first run
    // as Damaged.
    if (status.type() == std::filesystem::file_type::not_found) return StateLoad::Missing;
    const std::string what = "the state file " + quoted(path) + " ";
    const std::string after = "; using the defaults and leaving the file as it is";
    if (ec || !std::filesystem::is_regular_file(status)) {
        *message = what + "is not a readable file" + after;
        return StateLoad::Damaged;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // Exactly 16777216 bytes still pass. A failed file_size returns the largest uintmax_t, so the
    // message looks at ec first.
    if (ec || size > kMaxStateBytes) {
        *message = what + (ec ? "cannot be read (" + ec.message() + ")" : "is too large") + after;
        return StateLoad::Damaged;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    // A failed open sets failbit without eofbit and ends here; an empty file goes on to loadState.
    if (!file.good() && !file.eof()) {
        *message = what + "cannot be read (" + std::strerror(errno) + ")" + after;
        return StateLoad::Damaged;
    }
    if (!plugin.loadState(bytes)) {
        *message = what + "is damaged" + after;
        return StateLoad::Damaged;
    }
    return StateLoad::Loaded;
}

bool saveStateFile(const kithost::Instance& plugin, const std::string& path, std::string* error) {
    const std::optional<std::vector<uint8_t>> bytes = plugin.saveState();
    if (!bytes) {
        *error = "cannot save the setting to " + quoted(path) + ": the plug-in gave no state";
        return false;
    }
    return saveStateBytes(*bytes, path, error);
}

bool saveStateBytes(const std::vector<uint8_t>& bytes, const std::string& path,
                    std::string* error) {
    std::error_code ec;
    const std::filesystem::path target(path);
    // A bare file name skips this and leaves ec clear. Folders that already exist are no error
    // either, so ec decides, not the return value.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string why = ec.message();
    if (!ec &&
        atomic_file::replace(
            target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            &why))
        return true;
    *error = "cannot save the setting to " + quoted(path) + ": " + why;
    return false;
}

}  // namespace standalone
