// The CRT look's inner loops: every SIMD form against the plain one, and the plain forms
// against their meaning.
#include "pc/render/crt_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(CrtKernels, EveryFormMatchesThePlainOne)
{
    // A form's pairs are its own; what its spread and light make together is the plain one's.
    std::mt19937 rng(5);
    const pc::CrtKernels& plain = pc::plain_crt_kernels();
    for (const pc::CrtKernels* k : pc::available_crt_kernels())
        for (const int n : {1, 3, 4, 5, 8, 9, 17, 640})
            for (const bool squares : {true, false}) {
                std::vector<uint32_t> px(n + 2);
                for (auto& p : px) p = rng();
                std::vector<uint8_t> pairs(8 * n + 1), plain_pairs(8 * n);
                k->spread(px.data() + 1, n, pairs.data() + 1, squares);  // not aligned
                plain.spread(px.data() + 1, n, plain_pairs.data(), squares);
                for (int repeat = 1; repeat <= 5; ++repeat)
                    for (const int rows : {1, 3, 17}) {
                        pc::CrtWeights w;  // without squares, weights that do not use them
                        for (int b = 0; b < 8; ++b) w.pair[b] = squares || b % 2 == 0 ? static_cast<int8_t>(rng()) : 0;
                        const int width = n * repeat + 3;
                        std::vector<uint32_t> lit(static_cast<std::size_t>(width) * rows, 9), lit_want = lit;
                        std::vector<uint32_t*> out, out_want;
                        for (int r = 0; r < rows; ++r) {
                            out.push_back(lit.data() + r * width + 1);
                            out_want.push_back(lit_want.data() + r * width + 1);
                        }
                        k->light(pairs.data() + 1, n, w, out.data(), rows, repeat);
                        plain.light(plain_pairs.data(), n, w, out_want.data(), rows, repeat);
                        ASSERT_EQ(lit, lit_want) << k->name << " n " << n << " repeat " << repeat << " rows " << rows
                                                 << " squares " << squares;
                    }
            }
}

TEST(CrtKernels, PlainFormsMeanSpreadSquareAndLight)
{
    // A white pixel between black ones keeps three quarters, lends each neighbour an eighth.
    const uint32_t px[5] = {0, 0, 0xFFu, 0, 0};
    uint8_t pairs[24];
    pc::plain_crt_kernels().spread(px + 1, 3, pairs, true);
    EXPECT_EQ(pairs[0], 32);   // left neighbour: (0 + avg(0, avg(0, 255))) ...
    EXPECT_EQ(pairs[8], 192);  // the pixel itself
    EXPECT_EQ(pairs[9], pc::crt_square(192));
    EXPECT_EQ(pairs[16], 32);
    EXPECT_EQ(pc::crt_square(0), 0);
    EXPECT_EQ(pc::crt_square(255), 255);
    EXPECT_EQ(pc::crt_light(200, 0, 64, 0), 200);     // weight 1: unchanged
    EXPECT_EQ(pc::crt_light(200, 156, 127, 0), 255);  // bright: clipped
    EXPECT_EQ(pc::crt_light(200, 156, 0, -64), 0);    // below black: black
}

}  // namespace
