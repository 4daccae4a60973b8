/*
 * Holds the plain forms of the row resampler and the colour search, fills the colour table, and
 * picks among the SIMD forms. Each CPU-specific function gives its form or null; the list keeps
 * those that are not null, and the best is the last of the list.
 */
#include "pc/render/present_kernels.h"

#include <algorithm>

namespace pc {

// In present_kernels_x86.cpp on x86; elsewhere there are none.
#if defined(__x86_64__) || defined(__i386__)
const PresentKernels* ssse3_present_kernels();
const PresentKernels* avx2_present_kernels();
#else
static const PresentKernels* ssse3_present_kernels() { return nullptr; }
static const PresentKernels* avx2_present_kernels() { return nullptr; }
#endif

void ColourTable::set(int index, uint32_t value)
{
    pixel[index] = value;
    for (int b = 0; b < 4; ++b) plane[b][index] = static_cast<uint8_t>(value >> (8 * b));  // little-endian bytes
}

void resample_plain(const uint32_t* px, int base, const int32_t* a, const uint32_t* w, uint32_t* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t* p = px + (a[i] - base);
        // With weight 0, p[1] is not read, so such a tap may sit on the last pixel there is.
        out[i] = w[i] != 0 ? blend_pixel(p[0], p[1], w[i]) : p[0];
    }
}

bool find_colours_plain(const uint8_t* src, int width, int height, uint16_t colours, Rect& box)
{
    int x0 = width, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * width;
        auto in = [&](int x) { return (colours >> (row[x] & 15)) & 1; };
        int first = 0;
        while (first < width && !in(first)) ++first;
        if (first == width) continue;
        // The scan down from here needs no lower bound: first is a hit, so it stops there at the
        // latest.
        int last = width - 1;
        while (!in(last)) --last;
        if (y0 < 0) y0 = y;
        y1 = y;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y0 < 0) return false;
    box = Rect{x0, y0, x1 + 1 - x0, y1 + 1 - y0};
    return true;
}

std::vector<const PresentKernels*> available_present_kernels()
{
    std::vector<const PresentKernels*> all;
    // The order matters: best_present_kernels takes the last entry as the fastest.
    for (const PresentKernels* k : {ssse3_present_kernels(), avx2_present_kernels()})
        if (k != nullptr) all.push_back(k);
    return all;
}

const PresentKernels* best_present_kernels()
{
    // A static local, so the CPU is asked once and later calls reuse the answer.
    static const PresentKernels* best = [] {
        const auto all = available_present_kernels();
        return all.empty() ? nullptr : all.back();
    }();
    return best;
}

}  // namespace pc
