// Preset files a host names: their UTF-8 paths and their bounded reading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// A file larger than this is no preset.
inline constexpr std::size_t kMaxPresetFileBytes = 1 << 20;

// CLAP text is UTF-8; on Windows the path is then taken wide.
std::filesystem::path utf8Path(const char* text);
// The path as CLAP text.
std::string utf8Text(const std::filesystem::path& path);

// The file's text when it is a preset: a regular file of at most
// kMaxPresetFileBytes that begins with the state header. Otherwise nothing,
// and one line in *why that says what is wrong. Never throws.
std::optional<std::string> readPresetFile(const std::filesystem::path& path, std::string* why);

}  // namespace kit
