/*
 * Holds a grid of character codes and a cursor, and makes pixels from them only when render is
 * called. Each written byte moves the cursor or goes through put, which wraps at the last column
 * into line_feed, which scrolls at the last row. The cursor is therefore back inside the grid
 * after every byte, and put can index cells_ without a check.
 */
#include "pc/hardware/video/text_screen.h"

#include <algorithm>
#include <cstring>

#include "pc/hardware/video/font.h"

namespace pc {

void TextScreen::clear()
{
    cells_.fill(' ');
    row_ = 0;
    column_ = 0;
    ++version_;
}

void TextScreen::write(std::string_view bytes)
{
    for (const char ch : bytes) {
        const auto code = static_cast<uint8_t>(ch);
        switch (code) {
        case '\r': column_ = 0; break;
        case '\n': line_feed(); break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\a': break;
        case '\t':
            // Puts at least one blank, so a tab at column 8 runs on to 16. From column 79 the
            // single blank wraps to column 0, which ends the loop.
            do put(' ');
            while (column_ % 8 != 0);
            break;
        default: put(code); break;
        }
    }
    ++version_;
}

void TextScreen::put(uint8_t code)
{
    cells_[row_ * kColumns + column_] = code;
    if (++column_ == kColumns) {
        column_ = 0;
        line_feed();
    }
}

void TextScreen::line_feed()
{
    if (row_ + 1 < kRows) {
        ++row_;
        return;
    }
    // Source and destination overlap, hence memmove. The cursor stays on the last row, its column
    // unchanged.
    std::memmove(cells_.data(), cells_.data() + kColumns, kColumns * (kRows - 1));
    std::fill(cells_.end() - kColumns, cells_.end(), ' ');
}

std::string TextScreen::row_text(int row) const
{
    std::string text(reinterpret_cast<const char*>(cells_.data() + row * kColumns), kColumns);
    // On an all-blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void TextScreen::render(uint8_t* pixels) const
{
    // Eight pixels of colour numbers for each pattern of glyph bits.
    static const auto spans = [] {
        std::array<std::array<uint8_t, 8>, 256> t{};
        for (int bits = 0; bits < 256; ++bits)
            for (int x = 0; x < 8; ++x) t[bits][x] = (bits & (0x80 >> x)) ? kForeground : kBackground;
        return t;
    }();
    for (int row = 0; row < kRows; ++row) {
        for (int line = 0; line < kGlyphHeight; ++line) {
            uint8_t* out = pixels + (row * kGlyphHeight + line) * kPixelWidth;
            for (int column = 0; column < kColumns; ++column, out += 8)
                std::memcpy(out, spans[glyph(cells_[row * kColumns + column])[line]].data(), 8);
        }
    }
}

}  // namespace pc
