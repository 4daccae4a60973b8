/*
 * Keeps a picture of one byte per pixel, each holding a 4-bit colour number, and draws planar
 * images, pixels, lines and fills into it. start allocates the pixels and loads the palette, so it
 * comes before any drawing; stop empties them again. Changes to the picture or palette raise
 * version_, so a reader can tell when its copy may be out of date.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

// Spreads the 8 bits of a plane byte over 8 pixel bytes, leftmost pixel (bit 7) first in memory.
struct SpreadTable {
    std::array<uint64_t, 256> lanes{};
    SpreadTable()
    {
        for (int b = 0; b < 256; ++b) {
            uint8_t bytes[8];
            for (int k = 0; k < 8; ++k) bytes[k] = static_cast<uint8_t>((b >> (7 - k)) & 1);
            // Copying through memory keeps the leftmost pixel at the lowest address on either byte
            // order; 0x81 becomes 1, 0, 0, 0, 0, 0, 0, 1.
            std::memcpy(&lanes[static_cast<std::size_t>(b)], bytes, 8);
        }
    }
};
const SpreadTable kSpread;

// Eight pixels' colour numbers from the four plane bytes that cover them.
inline uint64_t eight_pixels(uint8_t plane3, uint8_t plane2, uint8_t plane1, uint8_t plane0)
{
    // Each byte of a lane is 0 or 1, so a shift of up to 3 stays inside it. A pixel set in planes
    // 0 and 2 gets 1 + 4 = 5.
    return kSpread.lanes[plane0] | kSpread.lanes[plane1] << 1 | kSpread.lanes[plane2] << 2 |
           kSpread.lanes[plane3] << 3;
}

inline uint16_t read_word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::size_t image_bytes_needed(uint16_t right_offset, uint16_t bottom_offset)
{
    // Both offsets are inclusive: right_offset 9 means 10 pixels, so a plane row takes 9 / 8 + 1 =
    // 2 bytes. With bottom_offset 4 the image needs 4 + 4 * 2 * 5 = 44 bytes, the first 4 being
    // the two offsets.
    const std::size_t plane_row = right_offset / 8u + 1u;
    return 4u + 4u * plane_row * (static_cast<std::size_t>(bottom_offset) + 1u);
}

void Screen::start(const GraphicsMode& mode)
{
    mode_ = mode;
    active_ = true;
    height_ = mode.height;
    pixels_.assign(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_), 0);
    palette_ = mode.default_palette;
    ++version_;
}

void Screen::stop()
{
    active_ = false;
    height_ = 0;
    pixels_.clear();
    ++version_;
}

void Screen::put_image(int x, int y, const uint8_t* image, std::size_t image_bytes, int op)
{
    if (!active_ || image == nullptr || image_bytes < 4) return;
    const int right = read_word(image);
    const int bottom = read_word(image + 2);
    // An image that would cross the right edge is dropped whole, while one that crosses the bottom
    // is cut to the rows that fit.
    if (x < 0 || y < 0 || x + right > max_x() || y > max_y()) return;

    const std::size_t plane_row = static_cast<std::size_t>(right / 8 + 1);
    const std::size_t row_bytes = 4 * plane_row;
    // A buffer that ends early limits the rows as well, so just complete ones are read.
    const int rows_in_buffer = static_cast<int>((image_bytes - 4) / row_bytes);
    const int rows = std::min({bottom + 1, max_y() - y + 1, rows_in_buffer});
    const int width = right + 1;
    const int full_groups = width / 8;
    const int tail = width % 8;

    for (int r = 0; r < rows; ++r) {
        // Each image row holds its four plane rows one after another, plane 3 first.
        const uint8_t* p3 = image + 4 + static_cast<std::size_t>(r) * row_bytes;
        const uint8_t* p2 = p3 + plane_row;
        const uint8_t* p1 = p2 + plane_row;
        const uint8_t* p0 = p1 + plane_row;
        uint8_t* dest = row(y + r) + x;
        for (int j = 0; j < full_groups; ++j, dest += 8) {
            uint64_t lane = eight_pixels(p3[j], p2[j], p1[j], p0[j]);
            if (op == kXorPut) {
                uint64_t old;
                std::memcpy(&old, dest, 8);
                lane ^= old;
            }
            std::memcpy(dest, &lane, 8);
        }
        // Storing 8 bytes here would overwrite pixels to the right of the image. A width of 10
        // leaves a tail of 2.
        if (tail != 0) {
            uint8_t lane[8];
            const uint64_t value = eight_pixels(p3[full_groups], p2[full_groups], p1[full_groups],
                                                p0[full_groups]);
            std::memcpy(lane, &value, 8);
            for (int k = 0; k < tail; ++k)
                dest[k] = static_cast<uint8_t>(op == kXorPut ? dest[k] ^ lane[k] : lane[k]);
        }
    }
    ++version_;
}

void Screen::put_pixel(int x, int y, int colour)
{
    if (!on_screen(x, y)) return;
    row(y)[x] = static_cast<uint8_t>(colour & 15);
    ++version_;
}

int Screen::get_pixel(int x, int y) const
{
    if (!on_screen(x, y)) return 0;
    return pixels_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
}

void Screen::draw_line(int x1, int y1, int x2, int y2, int colour)
{
    if (!active_) return;
    const uint8_t c = static_cast<uint8_t>(colour & 15);
    // Bresenham's algorithm, with dy kept negative so that one error term serves every direction.
    // From (0, 0) to (3, 1), dx = 3, dy = -1 and err = 2; e2 = 4 steps x, but 4 <= 3 fails, so y
    // stays for now.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Points outside the screen are walked but not drawn, so a clipped line keeps its slope.
        if (on_screen(x1, y1)) row(y1)[x1] = c;
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    ++version_;
}

void Screen::flood_fill(int x, int y, int fill_colour, int border_colour)
{
    if (!on_screen(x, y)) return;
    const uint8_t fill = static_cast<uint8_t>(fill_colour & 15);
    const uint8_t border = static_cast<uint8_t>(border_colour & 15);
    if (row(y)[x] == border) return;

    const int w = width();
    fill_seeds_.clear();
    // Row in the upper 16 bits, column in the lower: row 2, column 5 is 0x00020005.
    fill_seeds_.push_back(static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x));
    // The start pixel may already have the fill colour. Letting the first seed through regardless
    // still paints the span around it.
    bool first = true;
    while (!fill_seeds_.empty()) {
        const uint32_t seed = fill_seeds_.back();
        fill_seeds_.pop_back();
        const int sy = static_cast<int>(seed >> 16);
        const int sx = static_cast<int>(seed & 0xFFFF);
        uint8_t* line = row(sy);
        // A seed reached from above or below that has been filled since it was pushed is done.
        if (line[sx] == border || (!first && line[sx] == fill)) continue;
        first = false;

        int left = sx, right = sx;
        while (left > 0 && line[left - 1] != border) --left;
        while (right < w - 1 && line[right + 1] != border) ++right;
        std::memset(line + left, fill, static_cast<std::size_t>(right - left + 1));

        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            const uint8_t* next = row(ny);
            bool in_run = false;
            for (int nx = left; nx <= right; ++nx) {
                // Pixels already filled are not entered, or the loop would not end. One seed for
                // each open run is enough, since its span widens both ways.
                const bool open = next[nx] != border && next[nx] != fill;
                if (open && !in_run)
                    fill_seeds_.push_back(static_cast<uint32_t>(ny) << 16 | static_cast<uint32_t>(nx));
                in_run = open;
            }
        }
    }
    ++version_;
}

void Screen::set_palette(int entry, int value)
{
    if (entry < 0 || entry > 15 || value < 0) return;
    // The low 6 bits are kept, so 64 becomes 0.
    palette_[static_cast<std::size_t>(entry)] = static_cast<uint8_t>(value & 63);
    ++version_;
}

}  // namespace pc
