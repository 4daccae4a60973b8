// The presenter's inner loops in SIMD forms: colour numbers to pixels through a 16-entry
// lookup made of byte shuffles, widened by a whole factor; and blends of two pixel rows.
// Each form is chosen at run time by what the CPU has; where it has none, the presenter
// keeps to its plain loops.
#pragma once

#include <cstdint>
#include <vector>

#include "util/rect.h"

namespace pc {

// The 16 colours as pixels, and as four 16-byte tables, one per byte of a pixel in memory.
struct ColourTable {
    uint32_t pixel[16];
    alignas(16) uint8_t plane[4][16];
    void set(int index, uint32_t value);
};

// p and q mixed, weight w of q (0-256), each 8-bit channel rounded down.
inline uint32_t blend_pixel(uint32_t p, uint32_t q, uint32_t w)
{
    const uint32_t lo = (((p & 0x00FF00FFu) * (256 - w) + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t hi = (((p >> 8) & 0x00FF00FFu) * (256 - w) + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return lo | hi;
}

struct PresentKernels {
    const char* name;
    // Colour numbers src[0, n) (low four bits count), each repeat times across, stored as
    // pixels into every one of the rows out[0, rows).
    void (*expand)(const uint8_t* src, int n, int repeat, const ColourTable& colours, uint32_t* const* out, int rows);
    // a[i] and b[i] mixed, weight w of b (1-255 of 256), each 8-bit channel rounded down,
    // for i in [0, n): stored repeat times across into out.
    void (*blend)(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n, int repeat);
    // A row shown larger through per-column taps: px[a[i] - base] and px[a[i] + 1 - base]
    // mixed, weight w[i] of the second (0-255 of 256), each 8-bit channel rounded down, for i
    // in [0, n). a never falls and steps by at most 1; px is readable to a[n - 1] + 9 - base.
    void (*resample)(const uint32_t* px, int base, const int32_t* a, const uint32_t* w, uint32_t* out, int n);
    // The bounding box of the pixels of a width x height picture (rows width apart) whose
    // colour number (low four bits) is one of colours (bit c for colour c); false when none is.
    bool (*find_colours)(const uint8_t* src, int width, int height, uint16_t colours, Rect& box);
};

// The plain forms of the two above, for the presenter's plain loops and the SIMD forms' tails.
void resample_plain(const uint32_t* px, int base, const int32_t* a, const uint32_t* w, uint32_t* out, int n);
bool find_colours_plain(const uint8_t* src, int width, int height, uint16_t colours, Rect& box);

// The fastest forms this CPU runs; null when it runs none.
const PresentKernels* best_present_kernels();
// Every form this CPU runs, slowest first.
std::vector<const PresentKernels*> available_present_kernels();

}  // namespace pc
