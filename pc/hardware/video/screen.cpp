#include "pc/hardware/video/screen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc {
namespace {

// The index of the last byte of line[0, count) that is value, or -1: the C library's
// memrchr where it has one (glibc's, musl's), a loop elsewhere (Windows).
int last_index_of(const uint8_t* line, uint8_t value, int count)
{
#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)
    const void* found = memrchr(line, value, static_cast<std::size_t>(count));
    return found != nullptr ? static_cast<int>(static_cast<const uint8_t*>(found) - line) : -1;
#else
    for (int i = count - 1; i >= 0; --i)
        if (line[i] == value) return i;
    return -1;
#endif
}

// For each plane p, a byte's 8 bits spread over 8 pixel bytes as the value of plane p, leftmost
// pixel (bit 7) first in memory. Built at compile time so the put's inner loop is four loads.
struct SpreadTables {
    uint64_t plane[4][256];
};

constexpr SpreadTables make_spread_tables()
{
    SpreadTables t{};
    for (int p = 0; p < 4; ++p)
        for (int b = 0; b < 256; ++b) {
            uint64_t lane = 0;
            for (int k = 0; k < 8; ++k) {
                const uint64_t bit = static_cast<uint64_t>((b >> (7 - k)) & 1) << p;
                // Byte k of the lane in memory order.
                lane |= std::endian::native == std::endian::little ? bit << (8 * k) : bit << (8 * (7 - k));
            }
            t.plane[p][b] = lane;
        }
    return t;
}

constexpr SpreadTables kSpread = make_spread_tables();

// Eight pixels' colour numbers from the four plane bytes that cover them.
inline uint64_t eight_pixels(uint8_t plane3, uint8_t plane2, uint8_t plane1, uint8_t plane0)
{
    return kSpread.plane[0][plane0] | kSpread.plane[1][plane1] | kSpread.plane[2][plane2] | kSpread.plane[3][plane3];
}

#if !defined(__SSE2__)
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of lane that equals c.
inline uint64_t matching_bytes(uint64_t lane, uint8_t c)
{
    const uint64_t x = lane ^ (0x0101010101010101ull * c);
    return ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & kHighBits;
}
#endif

}  // namespace

void Screen::start(const GraphicsMode& mode)
{
    mode_ = mode;
    active_ = true;
    height_ = mode.height;
    pixels_.assign(static_cast<std::size_t>(kModeWidth) * static_cast<std::size_t>(height_), 0);
    palette_ = mode.default_palette;
    changes_.add_all();
    ++version_;
}

void Screen::stop()
{
    active_ = false;
    height_ = 0;
    pixels_.clear();
    changes_.add_all();
    ++version_;
}

namespace {

// One pixel row of a picture from its four plane rows (plane 3 first), combined into dest.
void combine_plane_row(const uint8_t* p3, std::size_t plane_row, int width, uint8_t* dest, int op)
{
    const uint8_t* p2 = p3 + plane_row;
    const uint8_t* p1 = p2 + plane_row;
    const uint8_t* p0 = p1 + plane_row;
    const int full_groups = width / 8;
    for (int j = 0; j < full_groups; ++j, dest += 8) {
        uint64_t lane = eight_pixels(p3[j], p2[j], p1[j], p0[j]);
        if (op == kXorPut) {
            uint64_t old;
            std::memcpy(&old, dest, 8);
            lane ^= old;
        }
        std::memcpy(dest, &lane, 8);
    }
    if (const int tail = width % 8; tail != 0) {
        uint8_t lane[8];
        const uint64_t value = eight_pixels(p3[full_groups], p2[full_groups], p1[full_groups], p0[full_groups]);
        std::memcpy(lane, &value, 8);
        for (int k = 0; k < tail; ++k) dest[k] = static_cast<uint8_t>(op == kXorPut ? dest[k] ^ lane[k] : lane[k]);
    }
}

// One row of colour numbers combined into dest.
void combine_pixel_row(const uint8_t* src, int width, uint8_t* dest, int op)
{
    if (op != kXorPut) {
        std::memcpy(dest, src, static_cast<std::size_t>(width));
        return;
    }
    int k = 0;
    for (; k + 8 <= width; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, dest + k, 8);
        std::memcpy(&b, src + k, 8);
        a ^= b;
        std::memcpy(dest + k, &a, 8);
    }
    for (; k < width; ++k) dest[k] ^= src[k];
}

}  // namespace

const uint8_t* Screen::decoded_pixels(const uint8_t* image, std::size_t bytes, int width, int height)
{
    for (const auto& d : decoded_)
        if (d.source == image && d.bytes.size() == bytes && std::memcmp(d.bytes.data(), image, bytes) == 0)
            return d.pixels.data();
    DecodedPicture& d = decoded_[next_decoded_];
    next_decoded_ = (next_decoded_ + 1) % decoded_.size();
    d.source = image;
    d.bytes.assign(image, image + bytes);
    d.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t plane_row = plane_row_bytes(width);
    for (int r = 0; r < height; ++r)
        combine_plane_row(image + kPictureHeaderBytes + static_cast<std::size_t>(r) * 4 * plane_row, plane_row, width,
                          d.pixels.data() + static_cast<std::size_t>(r) * width, kCopyPut);
    return d.pixels.data();
}

void Screen::put_image(int x, int y, const uint8_t* image, std::size_t image_bytes, int op)
{
    int width = 0, height = 0;
    if (!active_ || image == nullptr || !read_picture_size({image, image_bytes}, width, height)) return;
    if (x < 0 || y < 0 || x + width - 1 > max_x() || y > max_y()) return;

    const std::size_t plane_row = plane_row_bytes(width);
    const std::size_t row_bytes = 4 * plane_row;
    const std::size_t whole_bytes = picture_bytes(width, height);
    int rows = std::min(height, max_y() - y + 1);
    if (image_bytes <
        kPictureHeaderBytes + row_bytes * static_cast<std::size_t>(rows))  // a short buffer: what it holds
        rows = static_cast<int>((image_bytes - kPictureHeaderBytes) / row_bytes);

    const uint8_t* rows_at = image + kPictureHeaderBytes;
    if (image_bytes >= whole_bytes && whole_bytes <= kDecodedPictureBytes) {
        const uint8_t* pixels = decoded_pixels(image, whole_bytes, width, height);
        for (int r = 0; r < rows; ++r)
            combine_pixel_row(pixels + static_cast<std::size_t>(r) * width, width, row(y + r) + x, op);
    } else {
        for (int r = 0; r < rows; ++r)
            combine_plane_row(rows_at + static_cast<std::size_t>(r) * row_bytes, plane_row, width, row(y + r) + x, op);
    }
    changes_.add(Rect{x, y, width, rows});
    ++version_;
}

void Screen::put_pixel(int x, int y, int colour)
{
    if (!on_screen(x, y)) return;
    row(y)[x] = static_cast<uint8_t>(colour & 15);
    changes_.add(Rect{x, y, 1, 1});
    ++version_;
}

int Screen::get_pixel(int x, int y) const
{
    if (!on_screen(x, y)) return 0;
    return pixels_[static_cast<std::size_t>(y) * kModeWidth + static_cast<std::size_t>(x)];
}

void Screen::draw_line(int x1, int y1, int x2, int y2, int colour)
{
    if (!active_) return;
    const uint8_t c = static_cast<uint8_t>(colour & 15);
    {  // the line's box, cut at the edges
        const int x0 = std::max(std::min(x1, x2), 0), x1_ = std::min(std::max(x1, x2), width() - 1);
        const int y0 = std::max(std::min(y1, y2), 0), y1_ = std::min(std::max(y1, y2), height_ - 1);
        changes_.add(Rect{x0, y0, x1_ - x0 + 1, y1_ - y0 + 1});
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (on_screen(x1, y1)) row(y1)[x1] = c;
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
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
    fill_seeds_.push_back(FillSeed{static_cast<int16_t>(x), static_cast<int16_t>(y), -1, 0, -1, -1});
    bool first = true;
    Rect touched{};
    while (!fill_seeds_.empty()) {
        const FillSeed seed = fill_seeds_.back();
        fill_seeds_.pop_back();
        const int sy = seed.y;
        const int sx = seed.x;
        uint8_t* line = row(sy);
        // A seed reached from above or below that has been filled since it was pushed is done.
        if (line[sx] == border || (!first && line[sx] == fill)) continue;
        first = false;

        // The span runs sideways to the nearest border pixels or the edges.
        // The border pixels stay as they are while the fill colour differs from theirs, so a
        // right end found when the seed was pushed still holds.
        const int left = last_index_of(line, static_cast<uint8_t>(border), sx) + 1;
        int right = seed.right;
        if (right < 0 || fill == border) {
            const void* after = std::memchr(line + sx, border, static_cast<std::size_t>(w - sx));
            right = after ? static_cast<int>(static_cast<const uint8_t*>(after) - line) - 1 : w - 1;
        }
        std::memset(line + left, fill, static_cast<std::size_t>(right - left + 1));
        touched = bounding(touched, Rect{left, sy, right - left + 1, 1});

        const FillSeed parent{0, 0, static_cast<int16_t>(sy), static_cast<int16_t>(left), static_cast<int16_t>(right),
                              -1};
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            if (ny != seed.parent_y) {
                push_open_runs(row(ny), ny, left, right, fill, border, parent);
                continue;
            }
            // The span this one came from is filled already: only what lies beyond it.
            if (left < seed.parent_left)
                push_open_runs(row(ny), ny, left, std::min<int>(right, seed.parent_left - 1), fill, border, parent);
            if (right > seed.parent_right)
                push_open_runs(row(ny), ny, std::max<int>(left, seed.parent_right + 1), right, fill, border, parent);
        }
    }
    changes_.add(touched);
    ++version_;
}

namespace {

// The first of line[from, to) that is neither a nor b; to when there is none.
int first_other(const uint8_t* line, int from, int to, uint8_t a, uint8_t b)
{
    int x = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b));
    for (; x + 16 <= to; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const int same = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        if (same != 0xFFFF) return x + std::countr_zero(static_cast<unsigned>(~same & 0xFFFF));
    }
#else
    if constexpr (std::endian::native == std::endian::little)
        for (; x + 8 <= to; x += 8) {
            uint64_t lane;
            std::memcpy(&lane, line + x, 8);
            const uint64_t other = ~(matching_bytes(lane, a) | matching_bytes(lane, b)) & kHighBits;
            if (other != 0) return x + std::countr_zero(other) / 8;
        }
#endif
    for (; x < to; ++x)
        if (line[x] != a && line[x] != b) return x;
    return to;
}

}  // namespace

// One seed for each span of row y (pixels up to a border) that has a pixel in [left, right]
// that is neither border nor fill: the first such pixel. The rest of that span up to its
// border is passed over at once, since filling the seed's span fills it.
void Screen::push_open_runs(const uint8_t* line, int y, int left, int right, uint8_t fill, uint8_t border,
                            const FillSeed& parent)
{
    const int w = width();
    int x = left;
    while (x <= right) {
        x = first_other(line, x, right + 1, border, fill);
        if (x > right) return;
        const void* after = std::memchr(line + x, border, static_cast<std::size_t>(w - x));
        const int end = after ? static_cast<int>(static_cast<const uint8_t*>(after) - line) : w;
        fill_seeds_.push_back(FillSeed{static_cast<int16_t>(x), static_cast<int16_t>(y), parent.parent_y,
                                       parent.parent_left, parent.parent_right, static_cast<int16_t>(end - 1)});
        x = end + 1;
    }
}

void Screen::set_palette(int entry, int value)
{
    if (entry < 0 || entry > 15 || value < 0) return;
    palette_[static_cast<std::size_t>(entry)] = static_cast<uint8_t>(value & 63);
    ++version_;  // no pixel changed: the displays compare colours
}

}  // namespace pc
