/*
 * Reads drawn pixels back from OpenGL and saves them as PNG files, writes a mark as one SVG and
 * two PNGs, and words the frame statistics. Both kinds of PNG go through readPixels and then
 * writePng, which share one layout: four bytes a pixel, bottom row first. The pixel functions act
 * on the GL context that is current, so call them while drawing; savePng reads the back buffer and
 * has to run before the swap.
 */
#include "kit/ui/window/snapshot.h"

#include "kit/glyph/svg.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/platform/gl_functions.h"
#include "kit/ui/platform/layer.h"
#include "kit/ui/toolkit/nanovg_pen.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace kit::ui {
namespace {

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
    // GL rows go bottom-up; the image's first row is the window's top row.
    const int stride = w * 4;
    // With w = 2 and h = 3 the stride is 8: the pointer starts at byte 16 and the writer steps
    // back to 8, then 0. This needs h of at least 1.
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data() + static_cast<size_t>(h - 1) * stride,
                          -stride) != 0;
}

std::vector<unsigned char> readPixels(int w, int h) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    // Rows are packed without gaps. An alignment of 8 would pad a row of 3 pixels from 12 to 16
    // bytes and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

bool renderMarkImage(NVGcontext* vg, Layer& layer, glyph::Glyph mark, uint32_t accent, bool dark,
                     const std::string& path) {
    layer.bind();
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    nvgBeginFrame(vg, glyph::kMarkCanvas, glyph::kMarkCanvas, 1.0f);
    if (dark) {
        nvgBeginPath(vg);
        nvgRect(vg, 0, 0, glyph::kMarkCanvas, glyph::kMarkCanvas);
        nvgFillColor(vg, rgb(colour::panel));
        nvgFill(vg);
    }
    renderMark(vg, mark, rgb(accent));
    nvgEndFrame(vg);
    std::vector<unsigned char> rgba = readPixels(glyph::kMarkCanvas, glyph::kMarkCanvas);
    Layer::unbind();
    // The layer's colours are multiplied by their alpha, while PNG stores them unmultiplied. A
    // channel of 64 at alpha 128 becomes 64 * 255 / 128 = 127; the cap stops rounding from passing
    // 255.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<unsigned char>(std::min(255u, rgba[i + c] * 255u / a));
    }
    return writePng(path, glyph::kMarkCanvas, glyph::kMarkCanvas, rgba);
}

}  // namespace

std::optional<std::string> shotVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

bool savePng(const std::string& path, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    glReadBuffer(GL_BACK);
    return writePng(path, w, h, readPixels(w, h));
}

void exportMark(NVGcontext* vg, glyph::Glyph mark, uint32_t accent, const std::string& path) {
    {
        std::ofstream svg(path + ".svg", std::ios::binary);
        svg << glyph::markSvg(mark, accent);
    }
    Layer layer;
    // Without a layer the SVG, already written and closed, is the only result.
    if (!layer.ensure(vg, glyph::kMarkCanvas, glyph::kMarkCanvas)) return;
    renderMarkImage(vg, layer, mark, accent, false, path + ".png");
    renderMarkImage(vg, layer, mark, accent, true, path + "-dark.png");
    layer.release();
}

std::string statisticsLine(int busiestSecond, unsigned frameDivider, double drawTime) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "   frames: %d in the busiest second, a frame every %u tick(s), %.2f ms each\n",
                  busiestSecond, frameDivider, drawTime * 1000.0);
    return line;
}

}  // namespace kit::ui
