/*
 * Converts paths to and from UTF-8 and loads a preset file through a row of checks, from its type
 * and size to its first bytes, where the first failed check decides the message.
 */
#include "kit/preset_file.h"

#include "kit/state_format.h"

#include <fstream>

namespace kit {

std::filesystem::path utf8Path(const char* text) {
    // A char8_t string is taken as UTF-8 on every platform, while a plain char string would be
    // read in the system's narrow encoding on Windows.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::string> readPresetFile(const std::filesystem::path& path, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (!why) return std::nullopt;
        // Building the message can itself throw; the bare reason is then used alone.
        try {
            // The message stays one line whatever the file is called.
            std::string name = utf8Text(path.filename());
            for (char& c : name) {
                // The cast keeps UTF-8 bytes from 0x80 up from counting as negative and being
                // replaced.
                if (static_cast<unsigned char>(c) < 0x20) c = '?';
            }
            *why = name + ": " + reason;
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
        std::ifstream file(path, std::ios::binary);
        if (!file) return refuse("cannot be opened");
        constexpr std::streamsize kLimit = std::streamsize(kMaxPresetFileBytes);
        // One byte of room beyond the limit tells the cases apart: a file of 1048576 bytes passes,
        // while a longer one yields 1048577 and is refused.
        std::string text(kMaxPresetFileBytes + 1, '\0');
        file.read(text.data(), kLimit + 1);
        // A short file sets the end and fail bits as a matter of course, so only bad() signals a
        // read error.
        if (file.bad()) return refuse("cannot be read");
        if (file.gcount() > kLimit) return refuse("larger than 1 MiB");
        text.resize(size_t(file.gcount()));
        if (text.empty()) return refuse("empty");
        if (!text.starts_with(kStateHeader))
            return refuse("not a preset (no \"kit-state 1\" line)");
        return text;
    } catch (...) {  // out of memory, or a path the system cannot convert
        return refuse("cannot be read");
    }
}

}  // namespace kit
