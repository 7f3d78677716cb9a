/*
 * Writes a glyph as SVG text. markSvg lets traceGlyph replay the glyph once into an SvgPen, whose
 * path calls all append to one string through command. That same path data then goes into one path
 * element per entry of markHalos, so the elements differ only in stroke width and opacity.
 */
#include "kit/glyph/svg.h"

#include <cstdio>

namespace kit::glyph {
namespace {

template <class... Args>
std::string format(const char* fmt, Args... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

// A space goes before each command but the first: a move to (32, 32) and a line to (224, 32) give
// "M 32.00 32.00 L 224.00 32.00".
void SvgPen::command(char letter, std::initializer_list<Point> points) {
    if (!data_.empty()) data_ += ' ';
    data_ += letter;
    for (Point p : points) data_ += format(" %.2f %.2f", p.x, p.y);
}

void SvgPen::moveTo(Point p) {
    command('M', {p});
}
void SvgPen::lineTo(Point p) {
    command('L', {p});
}
void SvgPen::quadTo(Point c, Point e) {
    command('Q', {c, e});
}
void SvgPen::cubicTo(Point c1, Point c2, Point e) {
    command('C', {c1, c2, e});
}

// Built on the first call and shared by later ones.
const std::array<Halo, 17>& markHalos() {
    static const std::array<Halo, 17> halos = [] {
        std::array<Halo, 17> h{};
        // Widths fall by 3.6 a step, from 72.96 at i = 0 to 18.96 at i = 15, so the faint strokes
        // overlap most near the line, which is 15.36 wide.
        for (int i = 0; i < 16; ++i)
            h[i] = {(1.0f - static_cast<float>(i) * 0.0625f) * 57.6f + 15.36f, 0.05f};
        h[16] = {15.36f, 1.0f};
        return h;
    }();
    return halos;
}

std::string markSvg(Glyph glyph, uint32_t rgb) {
    SvgPen pen;
    traceGlyph(glyph, kMarkRect, pen);
    std::string svg = format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
        "viewBox=\"0 0 %d %d\">\n",
        kMarkCanvas, kMarkCanvas, kMarkCanvas, kMarkCanvas);
    // The mask keeps the colour to the six digits SVG expects: 0xFF102030 becomes #102030.
    svg += format(
        "<g fill=\"none\" stroke=\"#%06x\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\">\n",
        static_cast<unsigned>(rgb & 0xFFFFFF));
    // SVG paints later elements on top, so the opaque line has to stay last in the list.
    for (const Halo& h : markHalos()) {
        svg += "<path " +
               format("stroke-width=\"%.2f\" stroke-opacity=\"%.3f\"", static_cast<double>(h.width),
                      static_cast<double>(h.opacity)) +
               " d=\"" + pen.data() + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace kit::glyph
