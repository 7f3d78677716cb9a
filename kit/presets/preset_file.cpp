/*
 * Converts between CLAP's UTF-8 text and paths, and reads preset files with a bound on their size.
 * readPresetFile checks the kind and size of the file before reading and its content afterwards.
 * Its refusals go through one lambda, which uses utf8Text and oneLineText to build the reason.
 */
#include "kit/presets/preset_file.h"

#include "kit/state/state_format.h"

#include <algorithm>
#include <fstream>

namespace kit {

std::filesystem::path utf8Path(const char* text) {
    // The char8_t string makes the path constructor decode UTF-8 on every platform. The text must
    // not be null.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string oneLineText(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters and UTF-8
        // letters pass through whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // Two digits for each byte: 0x1B gives 1 and 11, written as \x1b.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> readPresetFile(const std::filesystem::path& path, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (!why) return std::nullopt;
        // Converting the path or joining the text may throw; the bare reason is then given
        // instead.
        try {
            *why = oneLineText(utf8Text(path.filename())) + ": " + reason;
        } catch (...) {
            *why = reason;
        }
        return std::nullopt;
    };
    try {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(status)) return refuse("no such file");
        if (!std::filesystem::is_regular_file(status)) return refuse("not a file");
        // The size is known before anything is read, so that a huge (or
        // sparse) file costs nothing.
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) return refuse("cannot be read");
        if (size > kMaxPresetFileBytes) return refuse("larger than 1 MiB");
        std::ifstream file(path, std::ios::binary);
        if (!file) return refuse("cannot be opened");
        std::string text(size_t(size), '\0');
        file.read(text.data(), std::streamsize(size));
        text.resize(size_t(file.gcount()));
        // A file that grew since is read on up to one byte past the limit.
        char piece[4096];
        // When the first read got all it asked for, the stream is still good and the loop looks
        // for more: usually one read of 0 bytes, which ends it. A short first read has already set
        // the fail state and skips the loop.
        while (file && text.size() <= kMaxPresetFileBytes) {
            file.read(piece, std::streamsize(
                                 std::min(sizeof piece, kMaxPresetFileBytes + 1 - text.size())));
            text.append(piece, size_t(file.gcount()));
        }
        // Reaching the end also sets the fail state, so only bad() tells a real read error.
        if (file.bad()) return refuse("cannot be read");
        if (text.size() > kMaxPresetFileBytes) return refuse("larger than 1 MiB");
        if (text.empty()) return refuse("empty");
        if (!hasStateHeader(text)) return refuse("not a preset (no \"kit-state 1\" line)");
        return text;
    } catch (...) {  // out of memory, or a path the system cannot convert
        return refuse("cannot be read");
    }
}

}  // namespace kit
