// The CRT look's inner loops. A row of pixels is spread a little sideways, as the beam
// spreads, and kept as byte pairs (v, v squared) for each byte of each pixel; every output
// row the row lights is then v * a + v^2 * b per byte, the row's beam weights a and b. The
// square term lets bright pixels light more of the gap between lines, as a wider beam does.
// SIMD forms are chosen at run time; the plain form is their meaning.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pc {

// Beam weights for one output row, per byte of a pixel in memory: the weight of v, then of
// v^2, in 64ths. A byte that holds no colour has {64, 0}: it goes through unchanged.
struct CrtWeights {
    alignas(8) int8_t pair[8];
    bool operator==(const CrtWeights& o) const { return std::memcmp(pair, o.pair, sizeof pair) == 0; }
};

// One byte of a spread pixel: p itself three quarters, each neighbour an eighth, by the
// rounding averages that SIMD has.
inline uint8_t crt_spread(uint8_t left, uint8_t p, uint8_t right)
{
    const int m = (left + right + 1) >> 1;
    const int q = (p + m + 1) >> 1;
    return static_cast<uint8_t>((p + q + 1) >> 1);
}

// v^2 / 255, rounded so that 0 and 255 stay.
inline uint8_t crt_square(uint8_t v) { return static_cast<uint8_t>((v * v + 255) >> 8); }

// One output byte from a pair and its weights.
inline uint8_t crt_light(uint8_t v, uint8_t v2, int8_t a, int8_t b)
{
    const int s = (v * a + v2 * b) >> 6;
    return static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
}

struct CrtKernels {
    const char* name;
    // Pixels px[0, n), their neighbours px[-1] and px[n] read too, spread and stored as
    // 8 bytes of pairs per pixel: (v0, v0^2, v1, v1^2, ... in the pixel's byte order), in
    // pixel order in the plain form; a SIMD form may order the pixels of a step as its
    // light reads them best, so pairs go only to the light of the same form. Without
    // squares, for weights that never use them, the v^2 bytes are 0.
    void (*spread)(const uint32_t* px, int n, uint8_t* pairs, bool squares);
    // The pixels that pairs[0, 8n), made by spread of the same n, give with these weights,
    // each stored repeat times across into every one of the rows out[0, rows).
    void (*light)(const uint8_t* pairs, int n, const CrtWeights& w, uint32_t* const* out, int rows, int repeat);
};

// The plain loops.
const CrtKernels& plain_crt_kernels();
// The fastest forms this CPU runs; the plain ones when it runs none.
const CrtKernels& best_crt_kernels();
// Every form this CPU runs, the plain one first.
std::vector<const CrtKernels*> available_crt_kernels();

}  // namespace pc
