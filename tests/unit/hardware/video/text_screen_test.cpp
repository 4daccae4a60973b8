/*
 * Feeds strings of control and printable bytes to a text screen and checks what the screen then
 * holds: the text of its rows, the cursor's place and, in the last test, each rendered pixel. Each
 * test or table case starts from a fresh screen, because writes carry on from wherever the cursor
 * was left.
 */
#include "pc/hardware/video/text_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/hardware/video/font.h"

namespace {

using pc::TextScreen;

TEST(TextScreen, ShowsTheTitleWithTheCursorBehindIt)
{
    TextScreen s;
    s.write("\r\n\r\nZapnik  Version 1.0  by someone, 1990");
    s.write("\r\n        Press any key to begin, then");
    s.write("\r\n           Press any key to exit!");
    // Row text comes back without the blanks that fill the row's right end, so an untouched row
    // equals the empty string; leading spaces are kept.
    EXPECT_EQ(s.row_text(0), "");
    EXPECT_EQ(s.row_text(2), "Zapnik  Version 1.0  by someone, 1990");
    EXPECT_EQ(s.row_text(3), "        Press any key to begin, then");
    EXPECT_EQ(s.row_text(4), "           Press any key to exit!");
    EXPECT_EQ(s.cursor_row(), 4);
    // 11 spaces and 22 characters fill columns 0 to 32, so the cursor waits at 33.
    EXPECT_EQ(s.cursor_column(), 33);
}

TEST(TextScreen, ControlBytes)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> rows;
        int row, column;
    } cases[] = {
        {"ab\bc", {"ac"}, 0, 2},  // back one column, nothing erased
        {"\bx", {"x"}, 0, 1},     // not past column 0
        {"abc\rX", {"Xbc"}, 0, 1},
        {"ab\ncd", {"ab", "  cd"}, 1, 4},  // LF keeps the column
        {"a\tb", {"a       b"}, 0, 9},
        {"\a", {""}, 0, 0},                        // the machine beeps; nothing shows
        {"\x01\x1b\x7f", {"\x01\x1b\x7f"}, 0, 3},  // other control bytes show their glyphs
    };
    for (const auto& c : cases) {
        TextScreen s;
        s.write(c.bytes);
        // Compares just the rows a case lists, from row 0 down.
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(s.row_text(static_cast<int>(r)), c.rows[r]) << c.bytes;
        EXPECT_EQ(s.cursor_row(), c.row) << c.bytes;
        EXPECT_EQ(s.cursor_column(), c.column) << c.bytes;
    }
}

TEST(TextScreen, TheScoreLineEndsTwoRowsDown)
{
    TextScreen s;
    // The first CR LF leaves the text's row, the second leaves row 1 blank; the bell moves
    // nothing.
    s.write("You fried 3 nasty little bugs!\r\n\r\n\a");
    EXPECT_EQ(s.row_text(0), "You fried 3 nasty little bugs!");
    EXPECT_EQ(s.row_text(1), "");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_column(), 0);
}

TEST(TextScreen, WrapsAtTheRowEndAndScrollsAtTheBottom)
{
    TextScreen s;
    s.write(std::string(85, 'x'));
    EXPECT_EQ(s.row_text(0), std::string(80, 'x'));
    EXPECT_EQ(s.row_text(1), "xxxxx");
    EXPECT_EQ(s.cursor_column(), 5);

    TextScreen t;
    for (int i = 0; i < 30; ++i) t.write("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(t.row_text(0), "line 6");
    EXPECT_EQ(t.row_text(23), "line 29");
    EXPECT_EQ(t.row_text(24), "");
    EXPECT_EQ(t.cursor_row(), 24);

    t.clear();  // a change of video mode
    EXPECT_EQ(t.row_text(0), "");
    EXPECT_EQ(t.cursor_row(), 0);
}

TEST(TextScreen, PictureHasEachGlyphInItsCell)
{
    TextScreen s;
    s.write("\r\n\r\n   \xdb\xaf");  // full block at row 2, column 3; then >> at column 4
    // The filler 99 exposes pixels that render leaves unwritten, wherever 99 is not the wanted
    // value.
    std::vector<uint8_t> px(TextScreen::kPixelWidth * TextScreen::kPixelHeight, 99);
    s.render(px.data());
    for (int y = 0; y < TextScreen::kPixelHeight; ++y) {
        for (int x = 0; x < TextScreen::kPixelWidth; ++x) {
            const uint8_t v = px[y * TextScreen::kPixelWidth + x];
            // Cells are 8 by 16 pixels: the block covers x 24 to 31, y 32 to 47.
            const int row = y / 16, column = x / 8;
            uint8_t want = TextScreen::kBackground;
            if (row == 2 && column == 3) want = TextScreen::kForeground;
            // The glyph's top bit is its leftmost pixel: x 32 tests 0x80, x 39 tests 0x01.
            if (row == 2 && column == 4)
                want =
                    (pc::glyph(0xAF)[y % 16] & (0x80 >> (x % 8))) ? TextScreen::kForeground : TextScreen::kBackground;
            ASSERT_EQ(v, want) << x << "," << y;
        }
    }
}

}  // namespace
