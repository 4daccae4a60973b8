// Every SIMD form of the presenter against the plain one, pixel for pixel, in every mode and
// at every scale; and the loops themselves against their plain meaning.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pc/render/presenter.h"

namespace {

// Each colour takes three draws, in the order the braces list them, so one seed gives one palette.
// The generator comes by reference and moves on, so a second call gives other colours.
std::array<pc::Rgb, 16> random_colours(std::mt19937& rng)
{
    std::array<pc::Rgb, 16> c{};
    for (auto& x : c) x = pc::Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    return c;
}

// The list of forms has the best one last, and best_present_kernels must give that same object, or
// null when the list is empty. A form added to the list therefore has to go in by its rank.
TEST(PresentKernels, ThisCpuRunsTheFormsItHas)
{
    const auto all = pc::available_present_kernels();
#if defined(__x86_64__)
    // The builtin gives an int that is merely non-zero when the CPU has the feature; the ! makes
    // it a bool that can be compared with empty().
    EXPECT_EQ(all.empty(), !__builtin_cpu_supports("ssse3"));
#endif
    if (!all.empty()) EXPECT_EQ(pc::best_present_kernels(), all.back());
    else EXPECT_EQ(pc::best_present_kernels(), nullptr);
}

TEST(PresentKernels, ExpandAndBlendMatchTheirPlainMeaning)
{
    // A fixed seed, so a failure comes back with the same pixels.
    std::mt19937 rng(3);
    pc::ColourTable table{};
    for (int i = 0; i < 16; ++i) table.set(i, rng());
    for (const pc::PresentKernels* k : pc::available_present_kernels()) {
        for (int repeat = 1; repeat <= 6; ++repeat)
            for (const int n : {1, 15, 16, 17, 33, 100, 640})
                for (const int rows : {1, 3}) {
                    std::vector<uint8_t> src(n);
                    for (auto& s : src) s = static_cast<uint8_t>(rng());  // high bits must not count
                    // One spare pixel before the drawn run and two after it. With n 15 and repeat
                    // 2 a row has 33 pixels: 1 to 30 are drawn, and 0, 31 and 32 must keep their
                    // 7.
                    const int width = n * repeat + 3;
                    // want starts as a copy of got, spare pixels included, so a write outside the
                    // run makes the two differ.
                    std::vector<uint32_t> got(static_cast<std::size_t>(width) * rows, 7), want = got;
                    std::vector<uint32_t*> out;
                    for (int r = 0; r < rows; ++r) out.push_back(got.data() + r * width + 1);  // not aligned
                    // One source line goes to all the rows in out, so with rows 3 the same pixels
                    // must stand in each of them.
                    k->expand(src.data(), n, repeat, table, out.data(), rows);
                    for (int r = 0; r < rows; ++r)
                        for (int i = 0; i < n * repeat; ++i)
                            want[r * width + 1 + i] = table.pixel[src[i / repeat] & 15];
                    ASSERT_EQ(got, want) << k->name << " repeat " << repeat << " n " << n << " rows " << rows;
                }
        for (int repeat = 1; repeat <= 5; ++repeat)
            for (const int n : {1, 4, 7, 8, 9, 31, 640})
                for (const uint32_t w : {1u, 77u, 128u, 255u}) {
                    // The sources are read from their second element and the result is written
                    // from its second, so these loops too meet pointers off alignment; got keeps a
                    // zero at either end to show a stray write.
                    std::vector<uint32_t> a(n + 1), b(n + 1), got(n * repeat + 2, 0), want = got;
                    for (int i = 0; i <= n; ++i) a[i] = rng(), b[i] = rng();
                    k->blend(a.data() + 1, b.data() + 1, w, got.data() + 1, n, repeat);
                    // Both lines are mixed pixel by pixel first and the result repeated: with
                    // repeat 2, pixels 2 and 3 are both the mix of a[2] and b[2], as the sources
                    // start at 1.
                    for (int i = 0; i < n * repeat; ++i)
                        want[1 + i] = pc::blend_pixel(a[1 + i / repeat], b[1 + i / repeat], w);
                    ASSERT_EQ(got, want) << k->name << " n " << n << " w " << w << " repeat " << repeat;
                }
    }
}

TEST(PresentKernels, ResampleAndFindColoursMatchTheirPlainMeaning)
{
    std::mt19937 rng(5);
    for (const pc::PresentKernels* k : pc::available_present_kernels()) {
        for (const int n : {1, 3, 4, 7, 8, 9, 17, 920}) {
            // Taps that stay or step by one, at random, from column 40 on; the source line has
            // the spare pixels the loops may read past its end.
            std::vector<int32_t> a(n);
            std::vector<uint32_t> w(n), got(n + 2, 0), want = got;
            for (int i = 0; i < n; ++i) {
                // The first tap is column 40 and a later one is the same column or the next, so
                // the last is at most 40 + n - 1. The loops may count on taps that never go back
                // or jump.
                a[i] = i == 0 ? 40 : a[i - 1] + static_cast<int>(rng() % 2);
                // Every third weight is forced to 0, which a random draw would give only once in
                // 256.
                w[i] = i % 3 == 0 ? 0 : rng() % 256;
            }
            // The last tap reads its own pixel and the one after it, so two would do for n = 1;
            // the size here is 10, which leaves 8 to spare.
            std::vector<uint32_t> px(a[n - 1] - 40 + 10);
            for (auto& p : px) p = rng();
            // px begins at column 40, not 0, which is what the second argument tells: tap a[i] is
            // px[a[i] - 40].
            k->resample(px.data(), 40, a.data(), w.data(), got.data() + 1, n);
            for (int i = 0; i < n; ++i) want[1 + i] = pc::blend_pixel(px[a[i] - 40], px[a[i] - 40 + 1], w[i]);
            ASSERT_EQ(got, want) << k->name << " n " << n;
        }
        // Pictures of every width around the blocks' sizes, the colours sought few or none,
        // at the edges and in the middle, high bits set that must not count.
        for (const int width : {1, 15, 16, 17, 31, 32, 33, 63, 640})
            for (int trial = 0; trial < 40; ++trial) {
                const int height = 1 + static_cast<int>(rng() % 5);
                std::vector<uint8_t> src(static_cast<std::size_t>(width) * height);
                // The low four bits come out as 0 to 11 whether or not 0x30 is set, so colours 12
                // to 15 appear only where the loop below puts them.
                for (auto& v : src) v = static_cast<uint8_t>((rng() % 12) | (rng() % 2 ? 0x30 : 0));
                const int hits = static_cast<int>(rng() % 4);
                for (int h = 0; h < hits; ++h) {
                    // In every third trial the hits go to the first column, the last and the first
                    // again, where a loop over blocks has its ends.
                    const int x = trial % 3 == 0 ? (h % 2 ? width - 1 : 0) : static_cast<int>(rng() % width);
                    src[(rng() % height) * width + x] = static_cast<uint8_t>(12 + rng() % 4) | 0x40;
                }
                // Odd trials seek colours 12 to 15. Even ones seek 12, 14 and one of the
                // background's, so a hit of 13 or 15 must be passed over.
                const auto colours = static_cast<uint16_t>(trial % 2 ? 0xF000 : 0x5000 | (1u << (rng() % 12)));
                pc::Rect want{}, got{};
                const bool want_found = pc::find_colours_plain(src.data(), width, height, colours, want);
                const bool found = k->find_colours(src.data(), width, height, colours, got);
                ASSERT_EQ(found, want_found) << k->name << " width " << width << " trial " << trial;
                // The box is compared only when something was found; what it holds otherwise is
                // left open.
                if (found) {
                    ASSERT_EQ(got, want) << k->name << " width " << width << " trial " << trial;
                }
            }
    }
}

// The plain search for colours, against the pixels themselves.
TEST(PresentKernels, FindColoursGivesTheBoundingBoxOfThoseColours)
{
    std::vector<uint8_t> src(40 * 10, 3);
    pc::Rect box{};
    EXPECT_FALSE(pc::find_colours_plain(src.data(), 40, 10, 1u << 14, box));
    src[2 * 40 + 30] = 14 | 0xE0;
    src[7 * 40 + 5] = 14;
    src[9 * 40 + 39] = 15;
    // Colour 14 stands at (30, 2), with high bits set, and at (5, 7): columns 5 to 30 are 26 wide
    // and rows 2 to 7 are 6 high. The 15 at (39, 9) must not stretch the box.
    ASSERT_TRUE(pc::find_colours_plain(src.data(), 40, 10, 1u << 14, box));
    EXPECT_EQ(box, (pc::Rect{5, 2, 26, 6}));
    // With 15 sought too, the box reaches column 39 and row 9: 39 - 5 + 1 = 35 and 9 - 2 + 1 = 8.
    ASSERT_TRUE(pc::find_colours_plain(src.data(), 40, 10, 1u << 14 | 1u << 15, box));
    EXPECT_EQ(box, (pc::Rect{5, 2, 35, 8}));
}

struct Size {
    int src_w, src_h, win_w, win_h;
};

// The four pictures (480, 350 and 200 lines, and the text screen's 400) in windows of every
// whole scale from 1 to 5, with bars, and of sizes that need smoothing across too.
const Size kSizes[] = {
    {640, 480, 640, 480},   {640, 480, 1280, 960},  {640, 480, 1920, 1440}, {640, 480, 2560, 1920},
    {640, 480, 3200, 2400}, {640, 480, 1920, 1080}, {640, 480, 1000, 700},  {640, 350, 640, 480},
    {640, 350, 1280, 960},  {640, 350, 1920, 1440}, {640, 350, 2560, 1920}, {640, 350, 1366, 768},
    {640, 200, 640, 480},   {640, 200, 1280, 960},  {640, 200, 1920, 1440}, {640, 200, 3200, 2400},
    {640, 400, 1280, 960},  {640, 400, 1920, 1200}, {640, 400, 777, 555},   {640, 480, 3840, 2160},
    {640, 480, 320, 240},
};

// A plain and a SIMD presenter get the same frames in the same order, each into its own buffer,
// which is kept from round to round. A part wrongly skipped in one round thus still shows in the
// next comparison.
TEST(PresentKernels, EveryFormDrawsWhatThePlainPresenterDraws)
{
    std::mt19937 rng(11);
    const auto forms = pc::available_present_kernels();
    if (forms.empty()) GTEST_SKIP() << "this CPU runs no SIMD form";
    for (const Size& sz : kSizes) {
        std::vector<uint8_t> src(static_cast<std::size_t>(sz.src_w) * sz.src_h);
        for (auto& p : src) p = rng() % 16;
        pc::DirtyRects changes;
        pc::Frame pic{src.data(), sz.src_w, sz.src_h, random_colours(rng), &changes};
        // Of the windows above only the 777 wide one is odd, so it alone takes the other channel
        // order.
        const pc::PixelFormat format = sz.win_w % 2 ? pc::PixelFormat{0, 8, 16, 0} : pc::PixelFormat{};
        const auto size = static_cast<std::size_t>(sz.win_w) * sz.win_h;
        std::vector<uint32_t> want(size);
        pc::Presenter plain(nullptr);
        for (const pc::PresentKernels* k : forms) {
            // The filler differs from what want starts with, so a pixel the full draw leaves out
            // is noticed.
            std::vector<uint32_t> got(size, 0x12345678);
            pc::Presenter fast(k);
            const pc::Target tw{want.data(), sz.win_w, sz.win_w, sz.win_h, format};
            const pc::Target tg{got.data(), sz.win_w, sz.win_w, sz.win_h, format};
            plain.present(pic, tw, true);
            fast.present(pic, tg, true);
            ASSERT_EQ(got, want) << k->name << " whole " << sz.src_h << " lines in " << sz.win_w << "x" << sz.win_h;

            // Then small changes, told by rectangles, a new colour, and changes again.
            for (int round = 0; round < 3; ++round) {
                // The frame points at this list, so the last round's rectangles must go before new
                // ones are added.
                changes.clear();
                for (int b = 0; b < 9; ++b) {
                    // The corner stays 30 columns and 20 rows short of the edges and the size is
                    // at most 29 x 19, so the block never leaves the picture.
                    const pc::Rect r{static_cast<int>(rng() % (sz.src_w - 30)),
                                     static_cast<int>(rng() % (sz.src_h - 20)), 1 + static_cast<int>(rng() % 29),
                                     1 + static_cast<int>(rng() % 19)};
                    for (int y = r.y; y < r.y + r.h; ++y)
                        for (int x = r.x; x < r.x + r.w; ++x) src[y * sz.src_w + x] = rng() % 16;
                    changes.add(r);
                }
                // Only the middle round changes the palette, so the last one draws small changes
                // over pixels already recoloured.
                if (round == 1) pic.colours[rng() % 16] = pc::Rgb{uint8_t(rng()), 1, 2};
                plain.present(pic, tw, false);
                fast.present(pic, tg, false);
                ASSERT_EQ(got, want) << k->name << " round " << round << ", " << sz.src_h << " lines in " << sz.win_w
                                     << "x" << sz.win_h;
            }
        }
    }
}

}  // namespace
