// Glyph tracing and the exported mark's SVG text.
#include "kit/glyph/svg.h"

#include <gtest/gtest.h>

#include <vector>

namespace uitest {
namespace {

using namespace kit::glyph;

// The product's mark, as its header draws it.
constexpr Command kWave[] = {
    {CommandKind::MoveTo, 0.08f, 0.5f, 0, 0, 0, 0},
    {CommandKind::CubicTo, 0.2f, 0.5f, 0.116f, 0.127f, 0.164f, 0.127f},
    {CommandKind::CubicTo, 0.36f, 0.5f, 0.248f, 0.873f, 0.312f, 0.873f},
    {CommandKind::CubicTo, 0.6f, 0.5f, 0.432f, 0.127f, 0.528f, 0.127f},
    {CommandKind::CubicTo, 0.92f, 0.5f, 0.696f, 0.873f, 0.824f, 0.873f},
};

// The box maps x to 10 + 100x and y to 20 + 200y, so the point (1.5, -0.5) lands at (160, -80). A
// command holds its end point first and its control points after it, while SVG wants the end point
// last. The 9s in MoveTo must not show up, since a move has no control points.
TEST(Glyph, TracingMapsTheUnitSquareAndPassesControlPointsInOrder) {
    const Command glyph[] = {
        {CommandKind::MoveTo, 0, 0, 9, 9, 9, 9},
        {CommandKind::LineTo, 1.5f, -0.5f, 0, 0, 0, 0},  // outside: not clipped
        {CommandKind::QuadTo, 1, 1, 0.5f, 0, 0, 0},
        {CommandKind::CubicTo, 0, 1, 0.25f, 0.25f, 0.75f, 0.75f},
        {static_cast<CommandKind>(7), 1, 1, 0, 0, 0, 0},  // unknown kind skipped
    };
    SvgPen pen;
    traceGlyph(glyph, {10, 20, 100, 200}, pen);
    EXPECT_EQ(pen.data(),
              "M 10.00 20.00 L 160.00 -80.00 Q 60.00 20.00 110.00 220.00 "
              "C 35.00 70.00 85.00 170.00 10.00 220.00");
}

TEST(Glyph, MarkSvgIsTheExactDocument) {
    const std::string svg = markSvg(kWave, 0x0a0b0c);
    // The unit square is 192 wide with a margin of 32: x = 0.08 gives 32 + 15.36 = 47.36, and y =
    // 0.5 gives 128.
    const std::string data =
        "M 47.36 128.00 C 54.27 56.38 63.49 56.38 70.40 128.00 C 79.62 199.62 91.90 199.62 "
        "101.12 128.00 C 114.94 56.38 133.38 56.38 147.20 128.00 C 165.63 199.62 190.21 "
        "199.62 208.64 128.00";
    std::string expected =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "<g fill=\"none\" stroke=\"#0a0b0c\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\">\n";
    // Sixteen widths falling by 3.6 towards the core's 15.36. SVG paints in document order, so the
    // widest must come first.
    const char* widths[] = {"72.96", "69.36", "65.76", "62.16", "58.56", "54.96", "51.36", "47.76",
                            "44.16", "40.56", "36.96", "33.36", "29.76", "26.16", "22.56", "18.96"};
    for (const char* w : widths)
        expected += std::string("<path stroke-width=\"") + w + "\" stroke-opacity=\"0.050\" d=\"" +
                    data + "\"/>\n";
    expected += "<path stroke-width=\"15.36\" stroke-opacity=\"1.000\" d=\"" + data + "\"/>\n";
    expected += "</g>\n</svg>\n";
    EXPECT_EQ(svg, expected);
}

TEST(Glyph, EmptyGlyphGivesEmptyPathData) {
    // Without commands the strokes are still written, with empty path data. The colour comes out
    // as lower-case hex.
    const std::string svg = markSvg({}, 0xEDB793);
    EXPECT_NE(svg.find("stroke=\"#edb793\""), std::string::npos);
    EXPECT_NE(svg.find("stroke-opacity=\"1.000\" d=\"\"/>"), std::string::npos);
}

}  // namespace
}  // namespace uitest
