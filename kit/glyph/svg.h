// SVG output of glyphs: the path-data pen and the exported product mark.
#pragma once

#include "kit/glyph/pen.h"

#include <array>
#include <cstdint>
#include <string>

namespace kit::glyph {

class SvgPen final : public Pen {
  public:
    void moveTo(Point p) override;
    void lineTo(Point p) override;
    void quadTo(Point control, Point end) override;
    void cubicTo(Point control1, Point control2, Point end) override;

    const std::string& data() const { return data_; }

  private:
    void command(char letter, std::initializer_list<Point> points);
    std::string data_;
};

struct Halo {
    float width;
    float opacity;
};

// Where the mark sits on its 256 x 256 canvas.
constexpr Rect kMarkRect = {32.0f, 32.0f, 192.0f, 192.0f};
constexpr int kMarkCanvas = 256;

// Sixteen faint halos, widest first, then the line itself.
const std::array<Halo, 17>& markHalos();

// The mark as an SVG document, stroked in the 24-bit colour rgb.
std::string markSvg(Glyph glyph, uint32_t rgb);

}  // namespace kit::glyph
