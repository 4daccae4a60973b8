// The text screen's font: its glyphs in code page 437's order.
#include "pc/hardware/video/font.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Lit columns of one glyph row: leftmost and rightmost, or -1 when the row is empty.
std::pair<int, int> extent(uint8_t bits)
{
    int left = -1, right = -1;
    for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x)) {
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

TEST(Font, GlyphsAreInCodePage437Order)
{
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(pc::glyph(0xDB)[row], 0xFF) << "full block";
        EXPECT_EQ(pc::glyph(' ')[row], 0x00) << "blank";
    }
    EXPECT_EQ(pc::glyph(0xDC)[0], 0x00) << "lower half block";
    EXPECT_EQ(pc::glyph(0xDC)[15], 0xFF) << "lower half block";
    EXPECT_EQ(pc::glyph(0xDF)[0], 0xFF) << "upper half block";
    EXPECT_EQ(pc::glyph(0xDF)[15], 0x00) << "upper half block";
    EXPECT_EQ(pc::glyph(0xDD)[8], 0xF0) << "left half block";

    // << points left and >> points right: the point is the middle row's far end.
    int widest_left = 8, widest_right = -1, at_left = -1, at_right = -1;
    for (int row = 0; row < 16; ++row) {
        const auto l = extent(pc::glyph(0xAE)[row]);
        const auto r = extent(pc::glyph(0xAF)[row]);
        if (l.first >= 0 && l.first < widest_left) widest_left = l.first, at_left = row;
        if (r.second > widest_right) widest_right = r.second, at_right = row;
    }
    ASSERT_GE(at_left, 0);
    ASSERT_GE(at_right, 0);
    EXPECT_EQ(extent(pc::glyph(0xAE)[at_left - 2]).first, widest_left + 2) << "<< narrows away from its point";
    EXPECT_EQ(extent(pc::glyph(0xAF)[at_right - 2]).second, widest_right - 2) << ">> narrows away from its point";
}

}  // namespace
