/*
 * Holds the portable kernels and picks a kernel set at run time. spread_plain turns a row of
 * pixels into byte pairs, and light_plain weighs such pairs into output pixels, so spreading comes
 * first.
 */
#include "platform/models/crt_kernels.h"

#include <algorithm>

namespace pc {

// In crt_kernels_x86.cpp on x86; elsewhere there are none.
#if defined(__x86_64__) || defined(__i386__)
const CrtKernels* ssse3_crt_kernels();
const CrtKernels* avx2_crt_kernels();
#else
static const CrtKernels* ssse3_crt_kernels() { return nullptr; }
static const CrtKernels* avx2_crt_kernels() { return nullptr; }
#endif

namespace {

uint8_t byte_of(uint32_t p, int b) { return static_cast<uint8_t>(p >> (8 * b)); }

void spread_plain(const uint32_t* px, int n, uint8_t* pairs, bool squares)
{
    // Reads px[-1] and px[n], so the caller must supply one valid pixel beyond each end of the
    // row.
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b) {
            const uint8_t s = crt_spread(byte_of(px[i - 1], b), byte_of(px[i], b), byte_of(px[i + 1], b));
            // Each pixel takes 8 bytes, two per channel: channel 1 of pixel 2 is at 18, with its
            // square or 0 at 19.
            pairs[8 * i + 2 * b] = s;
            pairs[8 * i + 2 * b + 1] = squares ? crt_square(s) : 0;
        }
}

void light_plain(const uint8_t* pairs, int n, const CrtWeights& w, uint32_t* const* out, int rows, int repeat)
{
    for (int i = 0; i < n; ++i) {
        uint32_t p = 0;
        for (int b = 0; b < 4; ++b) {
            const uint8_t* v = pairs + 8 * i + 2 * b;
            p |= uint32_t{crt_light(v[0], v[1], w.pair[2 * b], w.pair[2 * b + 1])} << (8 * b);
        }
        for (int r = 0; r < rows; ++r) std::fill_n(out[r] + static_cast<std::ptrdiff_t>(i) * repeat, repeat, p);
    }
}

const CrtKernels kPlain{"plain", spread_plain, light_plain};

}  // namespace

const CrtKernels& plain_crt_kernels() { return kPlain; }

std::vector<const CrtKernels*> available_crt_kernels()
{
    std::vector<const CrtKernels*> all{&kPlain};
    for (const CrtKernels* k : {ssse3_crt_kernels(), avx2_crt_kernels()})
        if (k != nullptr) all.push_back(k);
    return all;
}

const CrtKernels& best_crt_kernels()
{
    // Chosen once, on the first call. The plain set is in the list even when no other is, so
    // back() has an entry.
    static const CrtKernels* best = available_crt_kernels().back();
    return *best;
}

}  // namespace pc
