// Preset files a host names: their UTF-8 paths and their bounded reading.
#pragma once

#include "kit/state/text_limits.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// CLAP text is UTF-8; on Windows the path is then taken wide.
std::filesystem::path utf8Path(const char* text);
// The path as CLAP text.
std::string utf8Text(const std::filesystem::path& path);

// `text` as one line for a message: line feeds, other control characters
// and backslashes written as escapes (\n, \x1b, \\).
std::string oneLineText(std::string_view text);

// The file's text when it is a preset: a regular file of at most
// kMaxPresetFileBytes that begins with the state header. Otherwise nothing,
// and one line in *why that says what is wrong. Never throws.
std::optional<std::string> readPresetFile(const std::filesystem::path& path, std::string* why);

}  // namespace kit
