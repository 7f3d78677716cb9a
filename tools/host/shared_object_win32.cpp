/*
 * Implements the loader interface on LoadLibraryW, GetProcAddress and FreeLibrary. Callers deal in
 * UTF-8, so paths are widened on the way in and system messages narrowed on the way out.
 */
#include "host/shared_object.h"

#include <windows.h>

namespace kithost {
namespace {

std::wstring fromUtf8(const std::string& text) {
    // The first call only measures, the second converts. Since the length is passed explicitly, no
    // terminator is counted; empty input or a failed conversion gives an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string toUtf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system's text for an error code, on one line.
std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? toUtf8(buffer, int(length)) : "error " + std::to_string(code);
    // FormatMessageW allocated the buffer itself, so it has to go back through LocalFree; when it
    // failed the pointer is still null, which LocalFree accepts.
    LocalFree(buffer);
    // System messages usually end in a line break; breaks become spaces, and those at the end are
    // then trimmed.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

void* openSharedObject(const std::string& path, std::string* why) {
    // Paths are UTF-8 here; the loader takes them wide.
    const std::wstring file = fromUtf8(path);
    // Tested ahead of the load so that a missing file gets a fixed wording, not one in the
    // system's language.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (why) *why = "No such file or directory";
        return nullptr;
    }
    // No error dialog for a file that is not a loadable DLL.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(file.c_str());
    // Read at once, because restoring the error mode could overwrite the thread's last error.
    const DWORD error = GetLastError();
    SetErrorMode(oldMode);
    if (!module && why) *why = systemMessage(error);
    return module;
}

void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeSharedObject(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace kithost
