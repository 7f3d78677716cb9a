/*
 * Replaces a file's contents by writing a complete temporary file beside it and renaming that over
 * the target. Both public calls first resolve links, then go through replaceTarget, which picks
 * the route by the target's kind, clears leftovers of earlier writers and tries fresh temporary
 * names until one is free. An update also takes a lock and reads the old text before that.
 * Failures travel as false plus a text in a local string, copied out only when the caller passed a
 * pointer.
 */
#include "atomic_file.h"

#include "system.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

namespace atomic_file {
namespace fs = std::filesystem;
using system::Path;

namespace {

// A temporary file older than this has lost its writer, whatever its id says.
constexpr auto kStaleAge = std::chrono::minutes(10);
// The longest file name the usual file systems take.
constexpr size_t kMaxName = 255;
// This leaves ten digits for the id: 1 + 5 + 10 + 1 + 8 + 4. A name of 240 characters is cut to
// 226, and 226 + 29 is exactly 255.
constexpr size_t kTempDecoration = 29;  // "." + ".kit-" + id + "-" + 8 digits + ".tmp"

using Native = Path::string_type;

Native native(std::string_view ascii) {
    return Native(ascii.begin(), ascii.end());
}

// The target's name, cut so that its temporary file names stay short
// enough for the folder.
Native namePrefix(const Path& target) {
    Native name = target.filename().native();
    if (name.size() > kMaxName - kTempDecoration) name.resize(kMaxName - kTempDecoration);
    return name;
}

// A clash does no harm, since writeNew refuses a name that exists; the counter keeps two calls
// within one clock tick apart. Digits go out highest first: a noise of 0x2a gives "0000002a".
Path temporaryFor(const Path& target) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned noise = unsigned(now) * 2654435761u + counter.fetch_add(1) * 40503u;
    char digits[9];
    for (int i = 0; i < 8; ++i) digits[i] = "0123456789abcdef"[(noise >> (4 * (7 - i))) & 15];
    digits[8] = '\0';
    const std::string suffix =
        ".kit-" + std::to_string(system::processId()) + "-" + digits + ".tmp";
    return target.parent_path() / (native(".") + namePrefix(target) + native(suffix));
}

std::optional<long> digitsOf(const Native& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long value = 0;
    for (auto c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + long(c - '0');
    }
    return value;
}

// Whether `name` is one of our temporary files for the target: this
// library's naming, or the older ".NAME.DIGITS.tmp" and "NAME.part-PID".
// *pid is its writer's id, or 0 when the name holds none.
bool isTemporaryOf(const Native& name, const Path& target, long* pid) {
    const Native full = target.filename().native();
    const Native dot = native(".");
    const auto strip = [&name](const Native& before, const Native& after) -> std::optional<Native> {
        if (name.size() < before.size() + after.size() || name.compare(0, before.size(), before) ||
            name.compare(name.size() - after.size(), after.size(), after))
            return std::nullopt;
        return name.substr(before.size(), name.size() - before.size() - after.size());
    };
    // Must mirror temporaryFor, cut prefix included. For target "a", ".a.kit-123-0badf00d.tmp"
    // leaves "123-0badf00d": the dash is at 3 and the size is 12, that is 3 + 9.
    if (auto middle = strip(dot + namePrefix(target) + native(".kit-"), native(".tmp"))) {
        const size_t dash = middle->find('-');
        if (dash == Native::npos) return false;
        const auto id = digitsOf(middle->substr(0, dash));
        *pid = id.value_or(0);
        return id.has_value() && middle->size() == dash + 9;
    }
    if (auto middle = strip(dot + full + dot, native(".tmp"))) {
        *pid = 0;
        return digitsOf(*middle).has_value();
    }
    if (auto middle = strip(full + native(".part-"), Native())) {
        const auto id = digitsOf(*middle);
        *pid = id.value_or(0);
        return id.has_value();
    }
    return false;
}

void removeStaleTemporaries(const Path& target) {
    std::error_code ec;
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        if (!isTemporaryOf(it->path().filename().native(), target, &pid)) continue;
        std::error_code entryError;
        // is_regular_file follows links, so a symlink has to be ruled out separately.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        const auto written = fs::last_write_time(it->path(), entryError);
        const bool old = !entryError && now - written > kStaleAge;
        // A dead writer's file goes whatever its age. Our own id is left out because another
        // thread may be writing that file now, and a name without an id has only its age to go by.
        const bool orphan = pid != 0 && pid != system::processId() && !system::processAlive(pid);
        if (old || orphan) fs::remove(it->path(), entryError);
    }
}

bool replaceTarget(const Path& target, std::string_view data, std::string* error) {
    const std::optional<system::Kind> kind = system::kindOf(target, error);
    if (!kind) return false;
    if (*kind == system::Kind::Folder) {
        *error = "Is a directory";
        return false;
    }
    if (*kind == system::Kind::Other) return system::writeInPlace(target, data, error);
    removeStaleTemporaries(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const Path temp = temporaryFor(target);
        switch (system::writeNew(temp, target, data, error)) {
            case system::Made::Taken:
                // This continues the for loop: the name is taken, so the next attempt makes a new
                // one.
                continue;
            case system::Made::Failed:
                return false;
            case system::Made::Done:
                if (system::moveOver(temp, target, error)) return true;
                std::error_code ignored;
                // A separate error code keeps moveOver's reason in *error.
                fs::remove(temp, ignored);
                return false;
        }
    }
    *error = "no free temporary file name";
    return false;
}

}  // namespace

bool replace(const Path& path, std::string_view data, std::string* error) {
    std::string why;
    try {
        const std::optional<Path> target = system::finalTarget(path, &why);
        if (target && replaceTarget(*target, data, &why)) return true;
    } catch (...) {
        why = "out of memory";
    }
    if (error) *error = why;
    return false;
}

bool update(const Path& path,
            const std::function<std::string(const std::optional<std::string>&)>& change,
            std::string* error) {
    std::string why;
    try {
        const std::optional<Path> target = system::finalTarget(path, &why);
        if (!target) {
            if (error) *error = why;
            return false;
        }
        // Locks the resolved target, so updates through different links meet at one lock, and
        // holds it until the replace is over. `change` must not itself update a file in the same
        // folder: on POSIX it would wait for itself.
        const std::unique_ptr<system::Lock> held = system::lockFor(*target, &why);
        std::optional<system::Kind> kind = held ? system::kindOf(*target, &why) : std::nullopt;
        std::optional<std::string> current;
        // A device or a FIFO is written, never read: it may never end.
        if (kind && *kind == system::Kind::File) {
            // The stream closes with this block, before the rename, because Windows refuses to
            // replace a file held open this way.
            std::ifstream in(*target, std::ios::binary);
            std::ostringstream text;
            if (in) text << in.rdbuf();
            // An empty file gives an empty string, a missing one nothing. Inserting no characters
            // fails `text`, not `in`, so an empty file does not count as unreadable.
            current = std::move(text).str();
            if (!in || in.bad()) {
                why = "it cannot be read";
                kind.reset();
            }
        }
        if (kind && replaceTarget(*target, change(current), &why)) return true;
    } catch (...) {
        why = "out of memory";
    }
    if (error) *error = why;
    return false;
}

}  // namespace atomic_file
