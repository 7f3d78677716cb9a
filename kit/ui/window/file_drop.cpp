/*
 * Turns the text of a URI list into local paths, line by line, leaving out lines that are no
 * usable file URI for this machine.
 */
#include "kit/ui/window/file_drop.h"

namespace kit::ui {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> pathsFromUriList(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // Without a newline this was the last line, and the emptied list ends the loop.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        constexpr std::string_view scheme = "file://";
        if (line.substr(0, scheme.size()) != scheme) continue;  // comments, other schemes
        line.remove_prefix(scheme.size());
        const size_t slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view host = line.substr(0, slash);
        if (!host.empty() && host != "localhost") continue;  // not on this machine
        std::string path;
        bool valid = true;
        for (size_t i = slash; i < line.size(); ++i) {
            if (line[i] != '%') {
                path += line[i];
                continue;
            }
            const int hi = i + 2 < line.size() ? hexDigit(line[i + 1]) : -1;
            const int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
            // A cut-off or non-hex escape drops the whole line, as does %00, since a NUL would end
            // the path early.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                valid = false;
                break;
            }
            // For %20 this is 2 * 16 + 0 = 32, a space.
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (valid) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace kit::ui
