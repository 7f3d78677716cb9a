// The command line of dorv-view: which plug-in, what it plays, the window's
// size and how long it stays, and the snapshot it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer {

struct Options {
    std::string
        plugin;  // the .clap file given with --plugin; empty: found along CLAP's search path
    std::string id = "io.tvq.dorv";
    std::string preset;
    std::string play;
    uint32_t width = 0, height = 0;  // 0: the editor's own size
    std::string shot;
    int frames = 30;
    double seconds = 0;  // 0: until the window is closed
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// The largest width and height --size takes, in pixels: beyond any screen.
inline constexpr uint32_t kMaxSize = 8192;
// The most frames --shot draws: a minute of animation.
inline constexpr int kMaxFrames = 3600;

// Reads argv[1...]. On a mistake, returns nothing with one line in *error.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error);

// The --help text.
std::string usage();

}  // namespace viewer
