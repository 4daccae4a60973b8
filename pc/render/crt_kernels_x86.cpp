// The CRT look's SSSE3 and AVX2 forms. Both rest on one instruction: pmaddubsw multiplies
// the (v, v^2) byte pairs by the row's signed weights and adds each pair, so one step
// lights a byte of a pixel. Each function carries its instruction set as a target
// attribute, as the presenter's other SIMD loops do. On other processors the file is empty.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "pc/render/crt_kernels.h"

#define ZAPNIK_SSSE3 __attribute__((target("ssse3")))
#define ZAPNIK_AVX2 __attribute__((target("avx2")))

namespace pc {
namespace {

constexpr int kMaxRows = 16;

void light_tail(const uint8_t* pairs, int from, int n, const CrtWeights& w, uint32_t* const* out, int rows, int repeat)
{
    if (from >= n) return;
    uint32_t* at[kMaxRows];
    for (int r0 = 0; r0 < rows; r0 += kMaxRows) {
        const int m = std::min(kMaxRows, rows - r0);
        for (int r = 0; r < m; ++r) at[r] = out[r0 + r] + static_cast<std::ptrdiff_t>(from) * repeat;
        plain_crt_kernels().light(pairs + 8 * from, n - from, w, at, m, repeat);
    }
}

void spread_tail(const uint32_t* px, int from, int n, uint8_t* pairs, bool squares)
{
    plain_crt_kernels().spread(px + from, n - from, pairs + 8 * from, squares);
}

int64_t weights64(const CrtWeights& w)
{
    int64_t v;
    std::memcpy(&v, w.pair, sizeof v);
    return v;
}

// ---- SSSE3: four pixels a step ----

// Bytes v widened to 16 bits, and the pairs (v, v^2 / 255): the high byte of v * v + 255.
ZAPNIK_SSSE3 inline __m128i pairs_of(__m128i v16)
{
    const __m128i sq = _mm_add_epi16(_mm_mullo_epi16(v16, v16), _mm_set1_epi16(255));
    return _mm_or_si128(_mm_and_si128(sq, _mm_set1_epi16(static_cast<short>(0xFF00))), v16);
}

template <bool Squares>
ZAPNIK_SSSE3 void spread_ssse3_as(const uint32_t* px, int n, uint8_t* pairs)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i - 1));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 1));
        const __m128i s = _mm_avg_epu8(p, _mm_avg_epu8(p, _mm_avg_epu8(l, r)));
        __m128i* o = reinterpret_cast<__m128i*>(pairs + 8 * i);
        const __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        _mm_storeu_si128(o, Squares ? pairs_of(lo) : lo);
        _mm_storeu_si128(o + 1, Squares ? pairs_of(hi) : hi);
    }
    spread_tail(px, i, n, pairs, Squares);
}

ZAPNIK_SSSE3 void spread_ssse3(const uint32_t* px, int n, uint8_t* pairs, bool squares)
{
    if (squares) spread_ssse3_as<true>(px, n, pairs);
    else spread_ssse3_as<false>(px, n, pairs);
}

ZAPNIK_SSSE3 inline __m128i light4(const uint8_t* pairs, __m128i w)
{
    const __m128i a = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), w);
    const __m128i b = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16)), w);
    return _mm_packus_epi16(_mm_srai_epi16(a, 6), _mm_srai_epi16(b, 6));
}

// Four lit pixels, each Repeat times across.
template <int Repeat>
ZAPNIK_SSSE3 inline void store4(__m128i r, uint32_t* out)
{
    __m128i* o = reinterpret_cast<__m128i*>(out);
    if constexpr (Repeat == 1) {
        _mm_storeu_si128(o, r);
    } else if constexpr (Repeat == 2) {
        _mm_storeu_si128(o, _mm_unpacklo_epi32(r, r));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(r, r));
    } else {
        _mm_storeu_si128(o, _mm_shuffle_epi32(r, 0x00));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(r, 0x55));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(r, 0xAA));
        _mm_storeu_si128(o + 3, _mm_shuffle_epi32(r, 0xFF));
    }
}

template <int Repeat>
ZAPNIK_SSSE3 int light_ssse3_by(const uint8_t* pairs, int n, __m128i w, uint32_t* const* out, int rows)
{
    // One row lit, then copied: stores through the row pointers would make the compiler
    // load them again after each store.
    uint32_t* o = out[0];
    int i = 0;
    for (; i + 4 <= n; i += 4) store4<Repeat>(light4(pairs + 8 * i, w), o + i * Repeat);
    for (int row = 1; row < rows; ++row) std::memcpy(out[row], o, sizeof(uint32_t) * i * Repeat);
    return i;
}

ZAPNIK_SSSE3 void light_ssse3(const uint8_t* pairs, int n, const CrtWeights& weights, uint32_t* const* out, int rows,
                              int repeat)
{
    const __m128i w = _mm_set1_epi64x(weights64(weights));
    int i = 0;
    if (repeat == 1) i = light_ssse3_by<1>(pairs, n, w, out, rows);
    else if (repeat == 2) i = light_ssse3_by<2>(pairs, n, w, out, rows);
    else if (repeat == 4) i = light_ssse3_by<4>(pairs, n, w, out, rows);
    light_tail(pairs, i, n, weights, out, rows, repeat);
}

// ---- AVX2: eight pixels a step ----

ZAPNIK_AVX2 inline __m256i pairs_of(__m256i v16)
{
    const __m256i sq = _mm256_add_epi16(_mm256_mullo_epi16(v16, v16), _mm256_set1_epi16(255));
    return _mm256_or_si256(_mm256_and_si256(sq, _mm256_set1_epi16(static_cast<short>(0xFF00))), v16);
}

// Widening works within 128-bit lanes, so a step's pairs lie as pixels 0-1 | 4-5, then
// 2-3 | 6-7: just as packing in light8 wants them.
template <bool Squares>
ZAPNIK_AVX2 void spread_avx2_as(const uint32_t* px, int n, uint8_t* pairs)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i));
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i - 1));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i + 1));
        const __m256i s = _mm256_avg_epu8(p, _mm256_avg_epu8(p, _mm256_avg_epu8(l, r)));
        __m256i* o = reinterpret_cast<__m256i*>(pairs + 8 * i);
        const __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
        _mm256_storeu_si256(o, Squares ? pairs_of(lo) : lo);
        _mm256_storeu_si256(o + 1, Squares ? pairs_of(hi) : hi);
    }
    spread_tail(px, i, n, pairs, Squares);
}

ZAPNIK_AVX2 void spread_avx2(const uint32_t* px, int n, uint8_t* pairs, bool squares)
{
    if (squares) spread_avx2_as<true>(px, n, pairs);
    else spread_avx2_as<false>(px, n, pairs);
}

ZAPNIK_AVX2 inline __m256i light8(const uint8_t* pairs, __m256i w)
{
    const __m256i a = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)), w);
    const __m256i b = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 32)), w);
    return _mm256_packus_epi16(_mm256_srai_epi16(a, 6), _mm256_srai_epi16(b, 6));
}

// Eight pixels each twice, in order.
ZAPNIK_AVX2 inline void store_twice(__m256i* o, __m256i r)
{
    const __m256i lo = _mm256_unpacklo_epi32(r, r), hi = _mm256_unpackhi_epi32(r, r);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Eight lit pixels, each Repeat times across.
template <int Repeat>
ZAPNIK_AVX2 inline void store8(__m256i r, uint32_t* out)
{
    __m256i* o = reinterpret_cast<__m256i*>(out);
    if constexpr (Repeat == 1) {
        _mm256_storeu_si256(o, r);
    } else if constexpr (Repeat == 2) {
        store_twice(o, r);
    } else {
        const __m256i lo = _mm256_unpacklo_epi32(r, r), hi = _mm256_unpackhi_epi32(r, r);
        store_twice(o, _mm256_permute2x128_si256(lo, hi, 0x20));
        store_twice(o + 2, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
}

template <int Repeat>
ZAPNIK_AVX2 int light_avx2_by(const uint8_t* pairs, int n, __m256i w, uint32_t* const* out, int rows)
{
    // One row lit, then copied: stores through the row pointers would make the compiler
    // load them again after each store.
    uint32_t* o = out[0];
    int i = 0;
    for (; i + 8 <= n; i += 8) store8<Repeat>(light8(pairs + 8 * i, w), o + i * Repeat);
    for (int row = 1; row < rows; ++row) std::memcpy(out[row], o, sizeof(uint32_t) * i * Repeat);
    return i;
}

ZAPNIK_AVX2 void light_avx2(const uint8_t* pairs, int n, const CrtWeights& weights, uint32_t* const* out, int rows,
                            int repeat)
{
    const __m256i w = _mm256_set1_epi64x(weights64(weights));
    int i = 0;
    if (repeat == 1) {
        i = light_avx2_by<1>(pairs, n, w, out, rows);
    } else if (repeat == 2) {
        i = light_avx2_by<2>(pairs, n, w, out, rows);
    } else if (repeat == 4) {
        i = light_avx2_by<4>(pairs, n, w, out, rows);
    } else {
        // Other factors: each step's pixels widened one by one (its pairs are in this form's
        // order, which the plain loop does not read).
        alignas(32) uint32_t lit[8];
        for (; i + 8 <= n; i += 8) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(lit), light8(pairs + 8 * i, w));
            for (int row = 0; row < rows; ++row)
                for (int j = 0; j < 8; ++j)
                    std::fill_n(out[row] + static_cast<std::ptrdiff_t>(i + j) * repeat, repeat, lit[j]);
        }
    }
    light_tail(pairs, i, n, weights, out, rows, repeat);
}

const CrtKernels kSsse3{"ssse3", spread_ssse3, light_ssse3};
const CrtKernels kAvx2{"avx2", spread_avx2, light_avx2};

}  // namespace

const CrtKernels* ssse3_crt_kernels() { return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr; }

const CrtKernels* avx2_crt_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

}  // namespace pc

#endif
