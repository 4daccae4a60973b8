#include "pc/render/notice.h"

#include <algorithm>

#include "pc/hardware/video/font.h"

namespace pc {
namespace {

constexpr int kMargin = 8;   // from the window's edges
constexpr int kPadding = 4;  // around the text in its bar
constexpr Rgb kBar{0, 0, 0xAA};      // blue, as a DOS message box
constexpr Rgb kText{0xFF, 0xFF, 0x55};  // yellow

}  // namespace

Rect notice_area(int window_width, int window_height, const std::string& text)
{
    Rect r;
    r.w = std::min(static_cast<int>(text.size()) * kGlyphWidth + 2 * kPadding, window_width - 2 * kMargin);
    r.h = std::min(kGlyphHeight + 2 * kPadding, window_height - 2 * kMargin);
    r.x = kMargin;
    r.y = window_height - kMargin - r.h;
    if (r.w <= 0 || r.h <= 0) return Rect{};
    return r;
}

void draw_notice(const Target& target, const std::string& text)
{
    const Rect r = notice_area(target.width, target.height, text);
    const uint32_t bar = target.format.pack(kBar), ink = target.format.pack(kText);
    for (int y = 0; y < r.h; ++y) {
        uint32_t* row = target.at(r.x, r.y + y);
        std::fill(row, row + r.w, bar);
        const int glyph_row = y - kPadding;
        if (glyph_row < 0 || glyph_row >= kGlyphHeight) continue;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int x0 = kPadding + static_cast<int>(i) * kGlyphWidth;
            const uint8_t bits = glyph(static_cast<uint8_t>(text[i]))[glyph_row];
            for (int b = 0; b < kGlyphWidth && x0 + b < r.w; ++b)
                if (bits & (0x80 >> b)) row[x0 + b] = ink;
        }
    }
}

}  // namespace pc
