// The PC's 80x25 text screen as DOS's console output drives it: light grey characters on
// black, code page 437 glyphs in 8x16 cells, a 640x400 picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class TextScreen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr int kPixelWidth = 640;
    static constexpr int kPixelHeight = 400;
    static constexpr uint8_t kForeground = 7;  // light grey
    static constexpr uint8_t kBackground = 0;

    TextScreen() { clear(); }

    // Writes bytes as the console does: CR to column 0, LF one row down (scrolling at the
    // bottom), BS one column back, BEL shows nothing (the machine beeps), TAB to the next multiple of 8; every other
    // byte shows as its glyph, wrapping at the end of a row.
    void write(std::string_view bytes);
    // Blank screen, cursor at the top left: what a change of video mode leaves.
    void clear();

    uint8_t at(int row, int column) const { return cells_[row * kColumns + column]; }
    // The row's characters without its trailing blanks.
    std::string row_text(int row) const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    // Grows whenever the picture may have changed.
    uint64_t version() const { return version_; }

    // Colour numbers of the 640x400 picture: kForeground where a glyph is lit, else kBackground.
    void render(uint8_t* pixels) const;

private:
    void put(uint8_t code);
    void line_feed();

    std::array<uint8_t, kColumns * kRows> cells_{};
    int row_ = 0;
    int column_ = 0;
    uint64_t version_ = 0;
};

}  // namespace pc
