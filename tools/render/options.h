// The command line of dorv-render: what to render, through which plug-in, with
// which settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace render {

struct Options {
    std::string
        plugin;  // the .clap file given with --plugin; empty: found along CLAP's search path
    std::string input;
    std::string output;
    std::optional<std::string> state;   // a file handed to the plug-in's state load
    std::optional<std::string> preset;  // a preset name inside the plug-in
    // Parameter key and value text, in command-line order.
    std::vector<std::pair<std::string, std::string>> sets;
    uint32_t block = 512;
    bool verbose = false;  // say which plug-in file was loaded
    bool help = false;
    bool version = false;
};

inline constexpr uint32_t kMaxBlock = 1u << 20;

// The plug-in file looked for along CLAP's search path without --plugin.
inline constexpr char kDefaultPlugin[] = "dorv.clap";

// Reads argv[1...]. On a mistake, returns nothing with one line in *error.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error);

// The --help text.
std::string usage();

}  // namespace render
