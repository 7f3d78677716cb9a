#include "system.h"

#include <windows.h>

#include <algorithm>

namespace atomic_file::system {
namespace {

// The system's message for `code`, on one line.
bool fail(std::string* error, DWORD code) {
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    std::string line(text, n);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    *error = line.empty() ? "system error " + std::to_string(code) : line;
    return false;
}

bool writeAll(HANDLE file, std::string_view data, std::string* error) {
    size_t done = 0;
    while (done < data.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(data.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, data.data() + done, chunk, &n, nullptr))
            return fail(error, GetLastError());
        if (n == 0) return fail(error, ERROR_DISK_FULL);
        done += n;
    }
    return true;
}

class FileLock final : public Lock {
  public:
    explicit FileLock(HANDLE file) : file_(file) {}
    ~FileLock() override { CloseHandle(file_); }

  private:
    HANDLE file_;
};

}  // namespace

std::optional<Path> finalTarget(const Path& path, std::string* error) {
    Path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(current, ec)) return current;
        const Path next = std::filesystem::read_symlink(current, ec);
        if (ec) {
            *error = ec.message();
            return std::nullopt;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return fail(error, ERROR_CANT_RESOLVE_FILENAME), std::nullopt;
}

std::optional<Kind> kindOf(const Path& path, std::string* error) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return Kind::Missing;
        return fail(error, code), std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? Kind::Other : Kind::File;
}

long processId() {
    return long(GetCurrentProcessId());
}

bool processAlive(long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool alive = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}

Made writeNew(const Path& temp, const Path& like, std::string_view data, std::string* error) {
    DWORD attributes = GetFileAttributesW(like.c_str());
    attributes = attributes == INVALID_FILE_ATTRIBUTES
                     ? FILE_ATTRIBUTE_NORMAL
                     : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS) return Made::Taken;
        fail(error, code);
        return Made::Failed;
    }
    bool written = writeAll(file, data, error);
    if (written && !FlushFileBuffers(file)) written = fail(error, GetLastError());
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temp.c_str());
        return Made::Failed;
    }
    return Made::Done;
}

bool writeInPlace(const Path& target, std::string_view data, std::string* error) {
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(error, GetLastError());
    const bool written = writeAll(file, data, error);
    CloseHandle(file);
    return written;
}

bool moveOver(const Path& temp, const Path& target, std::string* error) {
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(error, GetLastError());
    return true;
}

std::unique_ptr<Lock> lockFor(const Path& target, std::string* error) {
    // Short enough beside a target of the longest name.
    std::wstring name = target.filename().native();
    if (name.size() > 240) name.resize(240);
    const Path path = target.parent_path() / (L"." + name + L".lock");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail(error, GetLastError());
        return nullptr;
    }
    OVERLAPPED whole = {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        fail(error, GetLastError());
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<FileLock>(file);
}

}  // namespace atomic_file::system
