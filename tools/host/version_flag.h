// The --version answer every tool of this project gives: "<tool> <version>".
#pragma once

#include <cstdio>
#include <string_view>

namespace kithost {

// True, after printing the line, when `--version` is the only argument.
inline bool printVersionIfAsked(int argc, const char* const* argv, const char* tool) {
    if (argc != 2 || std::string_view(argv[1]) != "--version") return false;
    std::printf("%s %s\n", tool, DORV_VERSION);
    return true;
}

}  // namespace kithost
