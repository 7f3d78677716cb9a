// Opens Dorv's editor from a dorv.clap in a parent window of this system and
// lets it draw its first frames, which snapshot mode (KIT_SHOT_FRAMES, set by
// the caller) writes as PNG files; or compares two such PNG files:
//   editor_shot PLUGIN [ZOOM]                 (ZOOM: the state's editor zoom)
//   editor_shot --compare A.png B.png LIMIT [X,Y,W,H]
//       (exit 0 when no channel of any pixel differs by more than LIMIT;
//       the pixels of the rectangle X,Y,W,H, when given, are not compared)
#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "parent_window.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

namespace {

// The plug-in's state with its editor zoom set to `zoom`.
bool setZoom(kithost::Instance& dorv, const char* zoom) {
    const auto saved = dorv.saveState();
    std::string text = saved ? std::string(saved->begin(), saved->end()) : "";
    const size_t at = text.find("\nui.zoom=");
    if (at == std::string::npos) return false;
    text.replace(at, text.find('\n', at + 1) - at, std::string("\nui.zoom=") + zoom);
    return dorv.loadState(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int shoot(const char* pluginPath, const char* zoom) {
    std::string error;
    auto library = kithost::PluginLibrary::open(pluginPath, &error);
    if (!library) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    kithost::Host host;
    auto dorv = kithost::Instance::open(*library, host, "io.tvq.dorv", &error);
    if (!dorv) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    if (zoom && !setZoom(*dorv, zoom)) return std::fprintf(stderr, "no zoom in the state\n"), 1;
    auto parent = ParentWindow::open(1200, 800);
    if (!parent) return std::fprintf(stderr, "no window system to draw in\n"), 1;
    const clap_window window = parent->clap();
    if (!dorv->guiCreate(window.api, false) || !dorv->guiExt()->set_parent(dorv->plugin(), &window))
        return std::fprintf(stderr, "the editor did not open\n"), 1;
    for (int tick = 0; tick < 20; ++tick) {
        parent->pump();
        dorv->fireTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    dorv->guiDestroy();
    return 0;
}

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

int compare(const char* a, const char* b, int limit, Area skipped) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
    unsigned char* x = stbi_load(a, &w1, &h1, &n, 4);
    unsigned char* y = stbi_load(b, &w2, &h2, &n, 4);
    int result = 1;
    if (!x || !y || w1 != w2 || h1 != h2) {
        std::fprintf(stderr, "%s and %s differ in size or cannot be read\n", a, b);
    } else {
        int worst = 0;
        size_t differing = 0;
        const size_t pixels = size_t(w1) * size_t(h1);
        for (size_t i = 0; i < pixels; ++i) {
            if (skipped.contains(int(i % size_t(w1)), int(i / size_t(w1)))) continue;
            int most = 0;
            for (int c = 0; c < 4; ++c)
                most = std::max(most, std::abs(x[i * 4 + c] - y[i * 4 + c]));
            worst = std::max(worst, most);
            differing += most > 0;
        }
        std::printf("%dx%d pixels, %zu differ, largest channel difference %d\n", w1, h1, differing,
                    worst);
        result = worst <= limit ? 0 : 1;
    }
    stbi_image_free(x);
    stbi_image_free(y);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--compare") {
        Area skipped;
        if (argc == 6 && std::sscanf(argv[5], "%d,%d,%d,%d", &skipped.x, &skipped.y, &skipped.w,
                                     &skipped.h) != 4)
            return std::fprintf(stderr, "not a rectangle: %s\n", argv[5]), 2;
        return compare(argv[2], argv[3], std::atoi(argv[4]), skipped);
    }
    if (argc == 2 || argc == 3) return shoot(argv[1], argc == 3 ? argv[2] : nullptr);
    std::fprintf(stderr,
                 "usage: editor_shot PLUGIN [ZOOM] | editor_shot --compare A B LIMIT [X,Y,W,H]\n");
    return 2;
}
