/*
 * Lays out text bars in a window and paints them straight into its pixels. The draw functions work
 * out the rectangle again from the target's size, so one a caller got from the area functions
 * matches the painted bar when size and text agree. Both share one painter, which cuts what
 * overruns, so long text has to pass through wrapped_lines beforehand.
 */
#include "pc/render/notice.h"

#include <algorithm>

#include "pc/hardware/video/font.h"

namespace pc {
namespace {

constexpr int kMargin = 8;              // from the window's edges
constexpr int kPadding = 4;             // around a notice's text in its bar
constexpr int kBoxPadding = 8;          // around a box's lines
constexpr Rgb kBar{0, 0, 0xAA};         // blue, as a DOS message box
constexpr Rgb kText{0xFF, 0xFF, 0x55};  // yellow

int widest(const std::vector<std::string>& lines)
{
    std::size_t most = 0;
    for (const std::string& line : lines) most = std::max(most, line.size());
    return static_cast<int>(most);
}

// Fills r with the bar's colour and writes lines in it, padding from its top left.
void draw_lines(const Target& target, const Rect& r, int padding, const std::vector<std::string>& lines)
{
    const uint32_t bar = target.format.pack(kBar), ink = target.format.pack(kText);
    for (int y = 0; y < r.h; ++y) {
        uint32_t* row = target.at(r.x, r.y + y);
        std::fill(row, row + r.w, bar);
        const int line = (y - padding) / kGlyphHeight, glyph_row = (y - padding) % kGlyphHeight;
        if (y < padding || line >= static_cast<int>(lines.size())) continue;
        const std::string& text = lines[static_cast<std::size_t>(line)];
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int x0 = padding + static_cast<int>(i) * kGlyphWidth;
            if (x0 >= r.w) break;
            // char may be signed, so bytes from 0x80 up go through uint8_t to keep the glyph index
            // from turning negative.
            const uint8_t bits = glyph(static_cast<uint8_t>(text[i]))[glyph_row];
            for (int b = 0; b < kGlyphWidth && x0 + b < r.w; ++b)
                if (bits & (0x80 >> b)) row[x0 + b] = ink;
        }
    }
}

}  // namespace

Rect notice_area(int window_width, int window_height, const std::string& text)
{
    Rect r;
    r.w = std::min(static_cast<int>(text.size()) * kGlyphWidth + 2 * kPadding, window_width - 2 * kMargin);
    r.h = std::min(kGlyphHeight + 2 * kPadding, window_height - 2 * kMargin);
    r.x = kMargin;
    r.y = window_height - kMargin - r.h;
    // A window of 16 pixels or less either way leaves no room; the empty rectangle makes the
    // painter's row loop run zero times.
    if (r.w <= 0 || r.h <= 0) return Rect{};
    return r;
}

void draw_notice(const Target& target, const std::string& text)
{
    draw_lines(target, notice_area(target.width, target.height, text), kPadding, {text});
}

Rect text_box_area(int window_width, int window_height, const std::vector<std::string>& lines)
{
    Rect r;
    r.w = std::min(widest(lines) * kGlyphWidth + 2 * kBoxPadding, window_width - 2 * kMargin);
    r.h = std::min(static_cast<int>(lines.size()) * kGlyphHeight + 2 * kBoxPadding, window_height - 2 * kMargin);
    if (r.w <= 0 || r.h <= 0) return Rect{};
    r.x = (window_width - r.w) / 2;
    r.y = (window_height - r.h) / 2;
    return r;
}

void draw_text_box(const Target& target, const std::vector<std::string>& lines)
{
    draw_lines(target, text_box_area(target.width, target.height, lines), kBoxPadding, lines);
}

std::vector<std::string> wrapped_lines(const std::vector<std::string>& paragraphs, int window_width)
{
    // At least one column, or the breaking loop below would erase nothing forever: a window 20
    // pixels wide gives 20 - 16 - 16 = -12, hence 1.
    const std::size_t columns =
        static_cast<std::size_t>(std::max(1, (window_width - 2 * kMargin - 2 * kBoxPadding) / kGlyphWidth));
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t blank = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            at = blank == std::string::npos ? paragraph.size() : blank + 1;
            if (word.empty()) continue;
            // The 1 is the joining blank: with 10 columns, 5 + 1 + 5 is 11, so the second word
            // starts a new line.
            if (!line.empty() && line.size() + 1 + word.size() > columns)
                lines.push_back(std::move(line)), line.clear();
            if (!line.empty()) line += ' ';
            line += word;
            while (line.size() > columns) {  // a word that no line holds whole
                lines.push_back(line.substr(0, columns));
                line.erase(0, columns);
            }
        }
        // An empty paragraph gives a blank line; one made of blanks alone gives none.
        if (!line.empty() || paragraph.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace pc
