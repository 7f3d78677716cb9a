// The command line of dorv-standalone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standalone {

struct Options {
    std::string plugin;  // the .clap file; empty: dorv.clap along CLAP's search path
    std::string api;     // "jack", "pulse", "alsa"; empty: the first that works
    std::string input;   // device id or name; empty: the default
    std::string output;
    uint32_t rate = 0;  // 0: the output device's preferred rate
    uint32_t block = 256;
    bool listDevices = false;
    bool noConnect = false;
    std::string play;   // a sound file looped into the plug-in instead of the live input
    std::string state;  // empty: the default state file
    std::optional<std::string> preset;
    std::vector<std::pair<std::string, std::string>> sets;  // parameter key, value text
    bool help = false;
    bool verbose = false;  // say which plug-in file was loaded
};

// Reads argv[1...]. On a mistake, returns nothing with one line in *error.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error);

std::string usage();

}  // namespace standalone
