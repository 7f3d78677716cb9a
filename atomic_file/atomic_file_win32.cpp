/*
 * Carries out the same file steps with Win32 calls. The temporary file is created unshared,
 * flushed and closed before moveOver renames it, and updates take turns through a named mutex.
 * System codes become one line of text in fail, so GetLastError has to be read before any cleanup
 * call can change it.
 */
#include "system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace atomic_file::system {
namespace {

// The system's message for `code`, on one line.
bool fail(std::string* error, DWORD code) {
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    // With no message n is 0, the line stays empty and the number is reported instead. "Access is
    // denied.\r\n" loses its line end and its full stop.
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
        // WriteFile takes a 32-bit count: without the cap, a remainder of exactly 4 GiB would be
        // cast to 0. With it, 3 GiB go out in at least three calls.
        const DWORD chunk = DWORD(std::min<size_t>(data.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, data.data() + done, chunk, &n, nullptr))
            return fail(error, GetLastError());
        if (n == 0) return fail(error, ERROR_DISK_FULL);
        done += n;
    }
    return true;
}

class HeldMutex final : public Lock {
  public:
    explicit HeldMutex(HANDLE mutex) : mutex_(mutex) {}
    // Closing the handle alone does not give up ownership, so the release comes first. Only the
    // owning thread can release a mutex, so the lock must be destroyed on the thread that called
    // lockFor.
    ~HeldMutex() override {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }

  private:
    HANDLE mutex_;
};

}  // namespace

std::optional<Path> finalTarget(const Path& path, std::string* error) {
    Path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        // An error here also reads as "no symlink" and returns the path as it is; kindOf then
        // meets the problem and reports it.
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
        // Only a missing file counts as Missing. A missing folder gives a different code and comes
        // back as an error.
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
    // An invalid parameter means that no process has this id; other refusals, such as denied
    // access, count as alive.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so its exit code
    // decides.
    const bool alive = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}

Made writeNew(const Path& temp, const Path& like, std::string_view data, std::string* error) {
    DWORD attributes = GetFileAttributesW(like.c_str());
    // Only the hidden and archive flags carry over: hidden plus read-only becomes hidden alone. If
    // neither is set the result is 0, and the normal attribute is used below.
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
    // Has to come before the delete and before the caller's rename, as the file was opened without
    // sharing.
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
    // A reader (a virus scanner, an indexer, another instance) that holds
    // the target open for a moment refuses the rename: try again a little.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        const bool busy = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        // Attempts 0 to 10 make eleven tries with ten pauses of 20 ms, so a busy target costs
        // about 200 ms before the error is returned.
        if (!busy || attempt == 10) return fail(error, code);
        Sleep(20);
    }
}

std::unique_ptr<Lock> lockFor(const Path& target, std::string* error) {
    // A named mutex leaves no file behind, and a writer that dies abandons
    // it to the next. Its name stands for the target's full path, as the
    // file system compares names: without regard to case.
    std::error_code ec;
    // Made absolute so that processes with different working folders get the same name for one
    // file.
    std::wstring path = std::filesystem::absolute(target, ec).native();
    CharUpperBuffW(path.data(), DWORD(path.size()));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // The hash keeps the name short and free of backslashes, which a mutex name may not hold after
    // its prefix. Two paths with the same hash would merely wait for each other.
    for (wchar_t c : path) hash = (hash ^ uint64_t(c)) * 1099511628211ull;
    const std::wstring name = L"Local\\kit-atomic-file-" + std::to_wstring(hash);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        fail(error, GetLastError());
        return nullptr;
    }
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    // An abandoned mutex belongs to this thread just as a normally acquired one does, so it counts
    // as success.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        fail(error, GetLastError());
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<HeldMutex>(mutex);
}

}  // namespace atomic_file::system
