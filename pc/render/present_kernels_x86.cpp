// The SSSE3 and AVX2 forms. Each function carries its instruction set as a target attribute,
// so the file builds for a plain x86-64 and the forms run only where the CPU has them. On
// other processors it is empty.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>

#include "pc/render/present_kernels.h"

// Turns rows of colour numbers into 32-bit pixels, mixes two pixel rows, resamples a row through
// per-pixel taps and finds the box around chosen colours, many pixels per step. The work exists
// twice, for 128-bit and for 256-bit vectors, and each set ends up in one constant table of
// function pointers that is handed out only if the CPU reports the instruction set. Expansion
// repeats the colour numbers first and looks them up afterwards, while blending mixes first and
// repeats the result. The vector loops take whole blocks only, and scalar loops finish each row.
// Nothing here keeps state between calls.
#define ZAPNIK_SSSE3 __attribute__((target("ssse3")))
#define ZAPNIK_AVX2 __attribute__((target("avx2")))

namespace pc {
namespace {

// The pixels that SIMD steps leave at the end of a row.
void expand_tail(const uint8_t* src, int from, int n, int repeat, const ColourTable& c, uint32_t* const* out, int rows)
{
    // Both from and n count source pixels, so the target offset is i * repeat: with repeat 2,
    // source pixel 33 fills target pixels 66 and 67 in each row. Nothing is written when from
    // equals n.
    for (int i = from; i < n; ++i) {
        // Only the low four bits select a colour, the same mask the vector lookups apply, so a
        // byte such as 0x13 shows colour 3 in either path.
        const uint32_t p = c.pixel[src[i] & 15];
        for (int r = 0; r < rows; ++r) std::fill_n(out[r] + static_cast<std::ptrdiff_t>(i) * repeat, repeat, p);
    }
}

void blend_tail(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int from, int n, int repeat)
{
    // The index is the source pixel in a and b but is scaled by repeat in out, so callers pass the
    // unshifted row pointers together with the position where their vector loop stopped.
    for (int i = from; i < n; ++i)
        std::fill_n(out + static_cast<std::ptrdiff_t>(i) * repeat, repeat, blend_pixel(a[i], b[i], w));
}

// Another factor: the colour numbers widened into a small buffer a piece at a time, then
// looked up as they stand.
template <typename Expand1>
void expand_any(const uint8_t* src, int n, int repeat, const ColourTable& c, uint32_t* const* out, int rows,
                Expand1 expand1)
{
    constexpr int kPiece = 512;
    constexpr int kMaxRows = 16;
    // The limits guard the two local arrays. A repeat above 512 would also make per_piece 0, and
    // the loop below would never advance. The scalar loop has neither limit. The repeat must be at
    // least 1, since it is a divisor.
    if (repeat > kPiece || rows > kMaxRows) return expand_tail(src, 0, n, repeat, c, out, rows);
    alignas(32) uint8_t wide[kPiece];
    uint32_t* at[kMaxRows];
    // Rounded down so that a source pixel is never split between pieces: a repeat of 3 gives 170
    // source pixels, which fill 510 of the 512 bytes.
    const int per_piece = kPiece / repeat;
    for (int i = 0; i < n; i += per_piece) {
        const int m = std::min(per_piece, n - i);
        for (int j = 0; j < m; ++j) std::fill_n(wide + j * repeat, repeat, src[i + j]);
        // The row pointers are worked out afresh for each piece because expand1 starts writing at
        // the beginning of the rows it is given.
        for (int r = 0; r < rows; ++r) at[r] = out[r] + static_cast<std::ptrdiff_t>(i) * repeat;
        expand1(wide, m * repeat, at, rows);
    }
}

// ---- SSSE3: 16 colour numbers to 16 pixels in four shuffles ----

struct Planes128 {
    // One 16-entry table for each byte of a pixel: p[0] holds the lowest byte of all 16 colours,
    // p[3] the highest.
    __m128i p[4];
};

ZAPNIK_SSSE3 inline Planes128 planes128(const ColourTable& c)
{
    Planes128 t;
    // The aligned load requires every plane of the ColourTable to start on a 16-byte boundary; a
    // misaligned one would fault.
    for (int b = 0; b < 4; ++b) t.p[b] = _mm_load_si128(reinterpret_cast<const __m128i*>(c.plane[b]));
    return t;
}

ZAPNIK_SSSE3 inline void lookup_store16(__m128i idx, const Planes128& t, uint32_t* const* out, int rows, int at)
{
    // The byte shuffle writes 0 wherever bit 7 of the index is set, so without the mask 0x93 would
    // give a zero byte instead of the entry for colour 3.
    idx = _mm_and_si128(idx, _mm_set1_epi8(15));
    // Each shuffle is 16 table lookups at once and yields one byte of all 16 pixels. The unpacks
    // below join bytes 0 and 1, and 2 and 3, into pairs, then the pairs into whole pixels in
    // memory order.
    const __m128i b0 = _mm_shuffle_epi8(t.p[0], idx), b1 = _mm_shuffle_epi8(t.p[1], idx);
    const __m128i b2 = _mm_shuffle_epi8(t.p[2], idx), b3 = _mm_shuffle_epi8(t.p[3], idx);
    const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
    const __m128i px0 = _mm_unpacklo_epi16(lo01, lo23), px1 = _mm_unpackhi_epi16(lo01, lo23);
    const __m128i px2 = _mm_unpacklo_epi16(hi01, hi23), px3 = _mm_unpackhi_epi16(hi01, hi23);
    // The pixels are made once and stored to every row, so further rows cost only the stores. Each
    // row receives 16 pixels from at on, with no alignment needed.
    for (int r = 0; r < rows; ++r) {
        __m128i* o = reinterpret_cast<__m128i*>(out[r] + at);
        _mm_storeu_si128(o, px0);
        _mm_storeu_si128(o + 1, px1);
        _mm_storeu_si128(o + 2, px2);
        _mm_storeu_si128(o + 3, px3);
    }
}

ZAPNIK_SSSE3 void expand1_ssse3(const uint8_t* src, int n, const ColourTable& c, uint32_t* const* out, int rows)
{
    const Planes128 t = planes128(c);
    int i = 0;
    // For n = 40 this takes two blocks and leaves pixels 32 to 39 to the tail. The bound keeps
    // both the 16-byte read and the 16-pixel write within the row.
    for (; i + 16 <= n; i += 16)
        lookup_store16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), t, out, rows, i);
    expand_tail(src, i, n, 1, c, out, rows);
}

ZAPNIK_SSSE3 void expand_ssse3(const uint8_t* src, int n, int repeat, const ColourTable& c, uint32_t* const* out,
                               int rows)
{
    const Planes128 t = planes128(c);
    int i = 0;
    switch (repeat) {
    case 1: expand1_ssse3(src, n, c, out, rows); return;
    case 2:
        for (; i + 16 <= n; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // Unpacking a vector with itself doubles each byte: the low half gives s0 s0 s1 s1 up
            // to s7 s7. These are 16 target pixels, so the high half goes 16 further on.
            lookup_store16(_mm_unpacklo_epi8(s, s), t, out, rows, 2 * i);
            lookup_store16(_mm_unpackhi_epi8(s, s), t, out, rows, 2 * i + 16);
        }
        break;
    case 4:
        for (; i + 16 <= n; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // Doubling twice gives four copies of each number. The 16 source pixels become 64
            // target pixels, hence the four stores at steps of 16.
            const __m128i d0 = _mm_unpacklo_epi8(s, s), d1 = _mm_unpackhi_epi8(s, s);
            lookup_store16(_mm_unpacklo_epi8(d0, d0), t, out, rows, 4 * i);
            lookup_store16(_mm_unpackhi_epi8(d0, d0), t, out, rows, 4 * i + 16);
            lookup_store16(_mm_unpacklo_epi8(d1, d1), t, out, rows, 4 * i + 32);
            lookup_store16(_mm_unpackhi_epi8(d1, d1), t, out, rows, 4 * i + 48);
        }
        break;
    default:
        // The whole row is done here, tail included, since expand1_ssse3 finishes each widened
        // piece. That is why this case returns instead of going on to the shared tail, as case 1
        // does too.
        expand_any(src, n, repeat, c, out, rows,
                   [&](const uint8_t* w, int m, uint32_t* const* o, int r) { expand1_ssse3(w, m, c, o, r); });
        return;
    }
    expand_tail(src, i, n, repeat, c, out, rows);
}

ZAPNIK_SSSE3 inline __m128i blend4(__m128i va, __m128i vb, __m128i wa, __m128i wb)
{
    // Unpacking with zero widens each channel to 16 bits, two pixels in each half. With a = 200, b
    // = 100 and w = 64 a channel becomes (200 * 192 + 100 * 64) >> 8 = 175.
    const __m128i zero = _mm_setzero_si128();
    // Channels as 16-bit numbers: a * (256 - w) + b * w stays below 65536.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                      8);
    // No channel exceeds 255 after the shift, so the saturating pack only narrows, and it puts the
    // four pixels back in their order.
    return _mm_packus_epi16(lo, hi);
}

// Blended at the source's width, then widened: the mix of a pixel shown twice is made once.
ZAPNIK_SSSE3 void blend_ssse3(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n, int repeat)
{
    // The weight runs from 0 to 256 and the two factors must add up to 256; otherwise the 16-bit
    // sums in blend4 could wrap round.
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)), wb = _mm_set1_epi16(static_cast<short>(w));
    int i = 0;
    // For any other repeat the loop is skipped, i stays 0 and blend_tail does the whole row.
    if (repeat == 1 || repeat == 2 || repeat == 4)
        for (; i + 4 <= n; i += 4) {
            const __m128i r = blend4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), wa, wb);
            __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(i) * repeat);
            if (repeat == 1) {
                _mm_storeu_si128(o, r);
            } else if (repeat == 2) {
                _mm_storeu_si128(o, _mm_unpacklo_epi32(r, r));
                _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(r, r));
            } else {
                // Each shuffle constant names one pixel four times: 0x00 spreads pixel 0 over the
                // vector, 0x55 pixel 1, 0xAA pixel 2 and 0xFF pixel 3.
                _mm_storeu_si128(o, _mm_shuffle_epi32(r, 0x00));
                _mm_storeu_si128(o + 1, _mm_shuffle_epi32(r, 0x55));
                _mm_storeu_si128(o + 2, _mm_shuffle_epi32(r, 0xAA));
                _mm_storeu_si128(o + 3, _mm_shuffle_epi32(r, 0xFF));
            }
        }
    blend_tail(a, b, w, out, i, n, repeat);
}

// Per-pixel weights (0-255) as the 16-bit factors of each channel of pixels 0-1 and 2-3.
ZAPNIK_SSSE3 inline __m128i blend4_each(__m128i va, __m128i vb, __m128i w32)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    // Each weight sits in the low half of its 32 bits; copying it to the upper half and then
    // doubling the 32-bit lanes gives four equal 16-bit factors, one for each channel. The order
    // matches the unpacked pixels: weights 0 and 1 in the low vector, 2 and 3 in the high one.
    const __m128i w16 = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
    const __m128i wb_lo = _mm_unpacklo_epi32(w16, w16), wb_hi = _mm_unpackhi_epi32(w16, w16);
    const __m128i wa_lo = _mm_sub_epi16(full, wb_lo), wa_hi = _mm_sub_epi16(full, wb_hi);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa_lo),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb_lo)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa_hi),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb_hi)),
                                      8);
    return _mm_packus_epi16(lo, hi);
}

// Four pixels read from at most five in a row: those from the first tap's on, and from the
// one after, each put in place by a byte shuffle, then mixed.
ZAPNIK_SSSE3 void resample_ssse3(const uint32_t* px, int base, const int32_t* a, const uint32_t* w, uint32_t* out,
                                 int n)
{
    // Each pixel's offset from the first, times four, in all four of its bytes, plus 0-3.
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m128i bytes = _mm_set1_epi32(0x03020100);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The taps in a are columns of the source, and base is the column that px[0] holds. Both
        // loads take four pixels whatever the taps need, so px must be readable up to p[4], even
        // past the last pixel used.
        const uint32_t* p = px + (a[i] - base);
        const __m128i rel =
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), _mm_set1_epi32(a[i]));
        // For taps 7, 7, 8, 9 rel is 0, 0, 1, 2, and the picked bytes are 0-3, 0-3, 4-7 and 8-11.
        // This holds only while each tap equals the one before or is one more: an offset of 4
        // would give index 16, which the shuffle wraps to pixel 0.
        const __m128i pick = _mm_add_epi8(_mm_shuffle_epi8(_mm_slli_epi32(rel, 2), spread), bytes);
        const __m128i va = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), pick);
        const __m128i vb = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), pick);
        const __m128i vw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blend4_each(va, vb, vw));
    }
    // The taps, weights and output move on by i, but px and base stay, because the taps are still
    // absolute columns.
    resample_plain(px, base, a + i, w + i, out + i, n - i);
}

ZAPNIK_SSSE3 __m128i colour_table(uint16_t colours)
{
    alignas(16) uint8_t t[16];
    // Bit c of colours becomes the top bit of byte c, the bit that movemask gathers later. A value
    // of 0x0005 marks entries 0 and 2.
    for (int c = 0; c < 16; ++c) t[c] = (colours >> c) & 1 ? 0x80 : 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
}

// Row by row: the first hit from the left and the last from the right, a block of kBlock at
// a time by hits(block) (a bit a pixel), the pixels past the last whole block one by one.
template <int kBlock, typename Hits>
__attribute__((always_inline)) inline bool find_colours_in_blocks(const uint8_t* src, int width, int height,
                                                                  uint16_t colours, Rect& box, Hits hits)
{
    // A row narrower than one block gives 0 here, and then the scalar loops do all the work.
    const int whole = width / kBlock * kBlock;
    // The starting values are an empty box turned inside out, so the first row with a hit replaces
    // both x limits.
    int x0 = width, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        // Rows lie directly after one another, width bytes apart; there is no separate stride.
        const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * width;
        auto in = [&](int x) { return (colours >> (row[x] & 15)) & 1; };
        int first = -1, last = -1;
        // Bit 0 of the mask is the leftmost pixel, so the count of trailing zeros is the offset of
        // the first hit: mask 0x28 in the block at 16 gives 16 + 3 = 19.
        for (int i = 0; i < whole && first < 0; i += kBlock)
            if (const unsigned m = hits(row + i); m != 0) first = i + __builtin_ctz(m);
        // The tail is searched from the right before the blocks, because a hit there lies to the
        // right of every block and settles last at once.
        for (int x = width - 1; x >= whole && last < 0; --x)
            if (in(x)) last = x;
        // Reached with first unset only when no block had a hit, so the leftmost hit, if there is
        // one, is in the tail.
        if (first < 0)
            for (int x = whole; x < width && first < 0; ++x)
                if (in(x)) first = x;
        if (first < 0) continue;
        // There is no lower bound on j because none is needed: if last is still unset, the tail
        // held no hit, so first came from a block and this search must meet that block. For mask
        // 0x28 the highest set bit is 5.
        for (int j = whole - kBlock; last < 0; j -= kBlock)  // ends at the block of first at the latest
            if (const unsigned m = hits(row + j); m != 0) last = j + 31 - __builtin_clz(m);
        if (y0 < 0) y0 = y;
        y1 = y;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y0 < 0) return false;
    // The limits are inclusive, hence the added 1 in width and height. When nothing is found, box
    // is left as the caller had it.
    box = Rect{x0, y0, x1 + 1 - x0, y1 + 1 - y0};
    return true;
}

ZAPNIK_SSSE3 bool find_colours_ssse3(const uint8_t* src, int width, int height, uint16_t colours, Rect& box)
{
    const __m128i table = colour_table(colours), low = _mm_set1_epi8(15);
    // The mask keeps bit 7 of each index clear, so the shuffle returns 0x80 for a wanted colour
    // and 0 for the rest, and movemask packs these into one bit a pixel.
    return find_colours_in_blocks<16>(src, width, height, colours, box, [&](const uint8_t* at) ZAPNIK_SSSE3 {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), low);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_shuffle_epi8(table, v)));
    });
}

// ---- AVX2: 32 colour numbers to 32 pixels ----

struct Planes256 {
    // As in Planes128, but with each 16-entry table held twice, once in each 128-bit lane.
    __m256i p[4];
};

ZAPNIK_AVX2 inline Planes256 planes256(const ColourTable& c)
{
    Planes256 t;
    // The 256-bit byte shuffle looks up only within its own lane, so both lanes need the full
    // table. The load needs the same 16-byte alignment.
    for (int b = 0; b < 4; ++b)
        t.p[b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(c.plane[b])));
    return t;
}

ZAPNIK_AVX2 inline void lookup_store32(__m256i idx, const Planes256& t, uint32_t* const* out, int rows, int at)
{
    idx = _mm256_and_si256(idx, _mm256_set1_epi8(15));
    const __m256i b0 = _mm256_shuffle_epi8(t.p[0], idx), b1 = _mm256_shuffle_epi8(t.p[1], idx);
    const __m256i b2 = _mm256_shuffle_epi8(t.p[2], idx), b3 = _mm256_shuffle_epi8(t.p[3], idx);
    const __m256i lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
    // Shuffles work within 128-bit lanes: pixels 0-3 | 16-19, 4-7 | 20-23, and so on.
    const __m256i a = _mm256_unpacklo_epi16(lo01, lo23), b = _mm256_unpackhi_epi16(lo01, lo23);
    const __m256i c = _mm256_unpacklo_epi16(hi01, hi23), d = _mm256_unpackhi_epi16(hi01, hi23);
    // Selector 0x20 joins the low lanes of its two inputs and 0x31 the high ones. So px0 gets
    // pixels 0-7 from a and b, px1 8-15 from c and d, and px2 and px3 get 16-23 and 24-31.
    const __m256i px0 = _mm256_permute2x128_si256(a, b, 0x20), px1 = _mm256_permute2x128_si256(c, d, 0x20);
    const __m256i px2 = _mm256_permute2x128_si256(a, b, 0x31), px3 = _mm256_permute2x128_si256(c, d, 0x31);
    for (int r = 0; r < rows; ++r) {
        __m256i* o = reinterpret_cast<__m256i*>(out[r] + at);
        _mm256_storeu_si256(o, px0);
        _mm256_storeu_si256(o + 1, px1);
        _mm256_storeu_si256(o + 2, px2);
        _mm256_storeu_si256(o + 3, px3);
    }
}

ZAPNIK_AVX2 void expand1_avx2(const uint8_t* src, int n, const ColourTable& c, uint32_t* const* out, int rows)
{
    const Planes256 t = planes256(c);
    int i = 0;
    // Up to 31 pixels can be left for the tail, against 15 in the 128-bit form.
    for (; i + 32 <= n; i += 32)
        lookup_store32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), t, out, rows, i);
    expand_tail(src, i, n, 1, c, out, rows);
}

ZAPNIK_AVX2 void expand_avx2(const uint8_t* src, int n, int repeat, const ColourTable& c, uint32_t* const* out,
                             int rows)
{
    const Planes256 t = planes256(c);
    int i = 0;
    switch (repeat) {
    case 1: expand1_avx2(src, n, c, out, rows); return;
    case 2:
        for (; i + 16 <= n; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // The numbers are doubled as two 128-bit halves and then joined, high half first in
            // the argument list, so they are already in order across the lanes. Sixteen source
            // pixels fill the 32 targets of one lookup.
            lookup_store32(_mm256_set_m128i(_mm_unpackhi_epi8(s, s), _mm_unpacklo_epi8(s, s)), t, out, rows, 2 * i);
        }
        break;
    case 4:
        for (; i + 16 <= n; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i d0 = _mm_unpacklo_epi8(s, s), d1 = _mm_unpackhi_epi8(s, s);
            // The first call covers source pixels 0-7 and the second 8-15, each widened to 32
            // target pixels.
            lookup_store32(_mm256_set_m128i(_mm_unpackhi_epi8(d0, d0), _mm_unpacklo_epi8(d0, d0)), t, out, rows, 4 * i);
            lookup_store32(_mm256_set_m128i(_mm_unpackhi_epi8(d1, d1), _mm_unpacklo_epi8(d1, d1)), t, out, rows,
                           4 * i + 32);
        }
        break;
    default:
        expand_any(src, n, repeat, c, out, rows,
                   [&](const uint8_t* w, int m, uint32_t* const* o, int r) { expand1_avx2(w, m, c, o, r); });
        return;
    }
    expand_tail(src, i, n, repeat, c, out, rows);
}

ZAPNIK_AVX2 inline __m256i blend8(__m256i va, __m256i vb, __m256i wa, __m256i wb)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), wa),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), wb)),
                                         8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), wa),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), wb)),
                                         8);
    // The pack works by lanes just as the unpacks did, so the two cancel out: lo holds pixels 0,
    // 1, 4, 5 and hi 2, 3, 6, 7, and the result is 0 to 7 with no permute.
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels each twice, in order: unpacking works within 128-bit lanes, so the halves
// are put back in place.
ZAPNIK_AVX2 inline void store_twice(__m256i* o, __m256i r)
{
    // Here lo is 0 0 1 1 | 4 4 5 5 and hi is 2 2 3 3 | 6 6 7 7. Joining the low lanes gives pixels
    // 0 to 3 twice each, and joining the high lanes gives 4 to 7.
    const __m256i lo = _mm256_unpacklo_epi32(r, r), hi = _mm256_unpackhi_epi32(r, r);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
}

ZAPNIK_AVX2 void blend_avx2(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n, int repeat)
{
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - w)), wb = _mm256_set1_epi16(static_cast<short>(w));
    int i = 0;
    if (repeat == 1 || repeat == 2 || repeat == 4)
        for (; i + 8 <= n; i += 8) {
            const __m256i r = blend8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), wa, wb);
            __m256i* o = reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(i) * repeat);
            if (repeat == 1) {
                _mm256_storeu_si256(o, r);
            } else if (repeat == 2) {
                store_twice(o, r);
            } else {
                // Four copies are made by doubling twice. The first doubling must be put in order
                // across the lanes before store_twice doubles it again, and each call fills two
                // vectors, so the second starts at o + 2.
                const __m256i lo = _mm256_unpacklo_epi32(r, r), hi = _mm256_unpackhi_epi32(r, r);
                store_twice(o, _mm256_permute2x128_si256(lo, hi, 0x20));
                store_twice(o + 2, _mm256_permute2x128_si256(lo, hi, 0x31));
            }
        }
    blend_tail(a, b, w, out, i, n, repeat);
}

// Per-pixel weights (0-255): unpacking works within 128-bit lanes, and so do the weights'.
ZAPNIK_AVX2 inline __m256i blend8_each(__m256i va, __m256i vb, __m256i w32)
{
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
    // The weight is spread over the four channels as in blend4_each. Within each lane the doubled
    // weights line up with the unpacked pixels: 0, 1 | 4, 5 in the low vector and 2, 3 | 6, 7 in
    // the high one.
    const __m256i w16 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    const __m256i wb_lo = _mm256_unpacklo_epi32(w16, w16), wb_hi = _mm256_unpackhi_epi32(w16, w16);
    const __m256i wa_lo = _mm256_sub_epi16(full, wb_lo), wa_hi = _mm256_sub_epi16(full, wb_hi);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), wa_lo),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), wb_lo)),
                                         8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), wa_hi),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), wb_hi)),
                                         8);
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels read from at most nine in a row, put in place by a permute of eight.
ZAPNIK_AVX2 void resample_avx2(const uint32_t* px, int base, const int32_t* a, const uint32_t* w, uint32_t* out, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint32_t* p = px + (a[i] - base);
        // The permute uses only the low three bits of each offset, so offsets must stay within 0
        // to 7. Taps that rise by at most one from pixel to pixel ensure that; an offset of 8
        // would show pixel 0.
        const __m256i rel =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), _mm256_set1_epi32(a[i]));
        const __m256i va = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), rel);
        // The second load reaches p[8], so px must be readable that far even when the taps stop
        // earlier.
        const __m256i vb =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), rel);
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), blend8_each(va, vb, vw));
    }
    resample_plain(px, base, a + i, w + i, out + i, n - i);
}

ZAPNIK_AVX2 bool find_colours_avx2(const uint8_t* src, int width, int height, uint16_t colours, Rect& box)
{
    const __m256i table = _mm256_broadcastsi128_si256(colour_table(colours)), low = _mm256_set1_epi8(15);
    return find_colours_in_blocks<32>(src, width, height, colours, box, [&](const uint8_t* at) ZAPNIK_AVX2 {
        const __m256i v = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), low);
        // All 32 bits of the mask can be in use, and the cast keeps a hit in the last pixel as
        // plain bit 31 instead of a sign.
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_shuffle_epi8(table, v)));
    });
}

// The entries are given by position, so they must stay in the order of the PresentKernels fields.
const PresentKernels kSsse3{"ssse3", expand_ssse3, blend_ssse3, resample_ssse3, find_colours_ssse3};
const PresentKernels kAvx2{"avx2", expand_avx2, blend_avx2, resample_avx2, find_colours_avx2};

}  // namespace

// The caller must expect null, which means that the CPU lacks the instruction set. Otherwise the
// pointer is to a constant that lasts as long as the program and is not the caller's to free.
const PresentKernels* ssse3_present_kernels() { return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr; }

const PresentKernels* avx2_present_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

}  // namespace pc

#endif
