#include "pc/render/crt_kernels.h"

#include <algorithm>
#include <array>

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

// The rounding average of each byte of a and b at once, as crt_spread takes them.
uint32_t average_bytes(uint32_t a, uint32_t b) { return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu); }

void spread_plain(const uint32_t* px, int n, uint8_t* pairs, bool squares)
{
    static const auto kSquares = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[v] = crt_square(static_cast<uint8_t>(v));
        return t;
    }();
    for (int i = 0; i < n; ++i) {
        const uint32_t s = average_bytes(px[i], average_bytes(px[i], average_bytes(px[i - 1], px[i + 1])));
        for (int b = 0; b < 4; ++b) {
            const auto v = static_cast<uint8_t>(s >> (8 * b));
            pairs[8 * i + 2 * b] = v;
            pairs[8 * i + 2 * b + 1] = squares ? kSquares[v] : 0;
        }
    }
}

// A pair's v^2 is v's square (or, where the weights leave squares out, unused), so each
// byte of the row is a function of v alone: a table per weights that the row's bytes have
// (most often one for the colours; a byte that passes unchanged needs none).
void light_plain(const uint8_t* pairs, int n, const CrtWeights& w, uint32_t* const* out, int rows, int repeat)
{
    if (n <= 0) return;
    uint8_t tables[4][256];
    const uint8_t* table_of[4] = {};
    for (int b = 0; b < 4; ++b) {
        const int8_t wa = w.pair[2 * b], wb = w.pair[2 * b + 1];
        if (wa == 64 && wb == 0) continue;  // unchanged
        for (int e = 0; e < b && table_of[b] == nullptr; ++e)
            if (table_of[e] != nullptr && w.pair[2 * e] == wa && w.pair[2 * e + 1] == wb) table_of[b] = table_of[e];
        if (table_of[b] != nullptr) continue;
        for (int v = 0; v < 256; ++v)
            tables[b][v] = crt_light(static_cast<uint8_t>(v), crt_square(static_cast<uint8_t>(v)), wa, wb);
        table_of[b] = tables[b];
    }
    for (int i = 0; i < n; ++i) {
        const uint8_t* v = pairs + 8 * i;
        uint32_t p = 0;
        for (int b = 0; b < 4; ++b) p |= uint32_t{table_of[b] != nullptr ? table_of[b][v[2 * b]] : v[2 * b]} << (8 * b);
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
    static const CrtKernels* best = available_crt_kernels().back();
    return *best;
}

}  // namespace pc
