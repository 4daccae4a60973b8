// The CRT looks: the SIMD forms against the plain one, redraws of what changed against
// whole draws, and what a viewer sees: scanlines at the mode's own line count at whole and
// other sizes, about the sharp look's brightness, the monochrome phosphors' hue.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "pc/hardware/video/adapter.h"
#include "pc/hardware/video/colours.h"
#include "pc/render/presenter.h"

namespace {

using pc::Look;

constexpr pc::PixelFormat kFormat{16, 8, 0, 0xFF000000u};

double luma(uint32_t p) { return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255); }

struct Scene {
    int width = 640, height = 0;
    std::vector<uint8_t> pixels;
    std::array<pc::Rgb, 16> colours{};
    pc::Frame frame(const pc::DirtyRects* changes = nullptr) const
    {
        return pc::Frame{pixels.data(), width, height, colours, changes};
    }
};

std::array<pc::Rgb, 16> mode_colours(pc::Adapter adapter)
{
    const auto mode = *pc::detected_mode(adapter);
    return pc::palette_rgb(mode, mode.default_palette);
}

Scene uniform(pc::Adapter adapter, uint8_t colour)
{
    Scene s;
    s.height = pc::detected_mode(adapter)->height;
    s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, colour);
    s.colours = mode_colours(adapter);
    return s;
}

// Blocks of random colours, a few pixels wide and high, as a picture has.
Scene blocks(pc::Adapter adapter, unsigned seed)
{
    Scene s = uniform(adapter, 0);
    std::mt19937 rng(seed);
    for (int by = 0; by < s.height; by += 5)
        for (int bx = 0; bx < s.width; bx += 8) {
            const uint8_t c = rng() % 16;
            for (int y = by; y < std::min(by + 5, s.height); ++y)
                for (int x = bx; x < bx + 8; ++x) s.pixels[y * s.width + x] = c;
        }
    return s;
}

std::vector<uint32_t> shown(const Scene& s, Look look, int w, int h, const pc::PresentKernels* kernels,
                            pc::PixelFormat format = kFormat)
{
    std::vector<uint32_t> px(static_cast<std::size_t>(w) * h);
    pc::Presenter p(kernels);
    p.set_look(look);
    p.present(s.frame(), pc::Target{px.data(), w, w, h, format}, true);
    return px;
}

std::vector<uint32_t> shown(const Scene& s, Look look, int w, int h)
{
    return shown(s, look, w, h, pc::best_present_kernels());
}

double mean_luma(const std::vector<uint32_t>& px)
{
    double sum = 0;
    for (const uint32_t p : px) sum += luma(p);
    return sum / px.size();
}

std::vector<double> row_lumas(const std::vector<uint32_t>& px, int w, int h)
{
    std::vector<double> rows(h);
    for (int y = 0; y < h; ++y) {
        double sum = 0;
        for (int x = 0; x < w; ++x) sum += luma(px[static_cast<std::size_t>(y) * w + x]);
        rows[y] = sum / w;
    }
    return rows;
}

// |DFT| of the rows' brightness at f cycles over all the rows.
double magnitude_at(const std::vector<double>& rows, int f)
{
    std::complex<double> sum = 0;
    const double n = static_cast<double>(rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) sum += rows[y] * std::polar(1.0, -2 * std::numbers::pi * f * y / n);
    return std::abs(sum) / n;
}

TEST(CrtLook, FastPathsDrawWhatThePlainLoopsDraw)
{
    const Scene s = blocks(pc::Adapter::ega_200, 1);
    for (const Look look : {Look::crt, Look::crt_amber})
        for (const auto& [w, h] :
             {std::pair{640, 480}, {1280, 960}, {1920, 1440}, {2560, 1920}, {1000, 750}, {320, 240}, {97, 73}})
            for (const pc::PixelFormat f : {kFormat, pc::PixelFormat{0, 8, 16, 0}})
                ASSERT_EQ(shown(s, look, w, h, pc::best_present_kernels(), f), shown(s, look, w, h, nullptr, f))
                    << pc::look_name(look) << " " << w << "x" << h;
}

TEST(CrtLook, RedrawingWhatChangedEndsAsAWholeDrawWould)
{
    for (const pc::Adapter adapter : {pc::Adapter::vga, pc::Adapter::ega_200})
        for (const auto& [w, h] : {std::pair{1280, 960}, {1000, 750}})
            for (const bool told : {true, false}) {
                Scene s = blocks(adapter, 2);
                std::vector<uint32_t> px(static_cast<std::size_t>(w) * h);
                pc::DirtyRects changes;
                pc::Presenter p;
                p.set_look(Look::crt);
                const pc::Target target{px.data(), w, w, h, kFormat};
                p.present(s.frame(told ? &changes : nullptr), target, false);
                // Single pixels and a sprite, at the edges too: the spread carries each sideways.
                for (const pc::Rect r : {pc::Rect{0, 0, 1, 1}, pc::Rect{639, 10, 1, 1},
                                         pc::Rect{300, s.height - 1, 24, 1}, pc::Rect{101, 57, 24, 16}}) {
                    for (int y = r.y; y < r.y + r.h; ++y)
                        for (int x = r.x; x < r.x + r.w; ++x) s.pixels[y * 640 + x] ^= 9;
                    changes.add(r);
                }
                p.present(s.frame(told ? &changes : nullptr), target, false);
                ASSERT_EQ(px, shown(s, Look::crt, w, h)) << w << "x" << h << " told " << told;
            }
}

TEST(CrtLook, ScanlinesHaveTheModesLineCountAndDepthAtWholeAndOtherSizes)
{
    struct Case {
        pc::Adapter adapter;
        int w, h;  // a 4:3 window: the picture fills it
        double min_contrast, max_contrast;
    } cases[] = {
        {pc::Adapter::ega_200, 800, 600, 0.25, 1.0},  // 3 rows a line: clear dark gaps
        {pc::Adapter::ega_200, 1000, 750, 0.3, 1.0},  // 3.75 rows a line
        {pc::Adapter::ega, 1400, 1050, 0.15, 0.25},   // 3 rows a line: finer gaps
        {pc::Adapter::ega, 1200, 900, 0.08, 0.25},    // 2.57: fading, as too few rows show them
        {pc::Adapter::vga, 1920, 1440, 0.02, 0.06},   // 31 kHz: nearly none
        {pc::Adapter::vga, 1600, 1200, 0.005, 0.06},
    };
    for (const Case& c : cases) {
        const Scene s = uniform(c.adapter, 7);
        const auto rows = row_lumas(shown(s, Look::crt, c.w, c.h), c.w, c.h);
        const double peak = magnitude_at(rows, s.height);
        double other = 0;  // the strongest other frequency: beating or moire would show there
        for (int f = 1; f <= c.h / 2; ++f)
            if (f != s.height) other = std::max(other, magnitude_at(rows, f));
        const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end());
        const double contrast = (*hi - *lo) / (*hi + *lo);
        // Past rounding, which leaves less than half a level of brightness anywhere.
        EXPECT_LT(other, std::max(peak / 20, 0.5)) << s.height << " lines at " << c.w << "x" << c.h;
        EXPECT_GE(contrast, c.min_contrast) << s.height << " lines at " << c.w << "x" << c.h;
        EXPECT_LE(contrast, c.max_contrast) << s.height << " lines at " << c.w << "x" << c.h;
    }
    // Too few rows a line to show any: none, rather than a beat.
    const auto rows = row_lumas(shown(uniform(pc::Adapter::vga, 7), Look::crt, 1280, 960), 1280, 960);
    EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), *std::max_element(rows.begin(), rows.end()));
}

TEST(CrtLook, BrightnessStaysNearTheSharpLooks)
{
    for (const pc::Adapter adapter : {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::ega_200})
        for (const auto& [w, h] : {std::pair{1280, 960}, {1000, 750}}) {
            std::vector<Scene> scenes{blocks(adapter, 3)};
            for (uint8_t c = 1; c < 16; ++c) scenes.push_back(uniform(adapter, c));
            for (const Scene& s : scenes) {
                const double sharp = mean_luma(shown(s, Look::sharp, w, h));
                const double crt = mean_luma(shown(s, Look::crt, w, h));
                EXPECT_NEAR(crt / sharp, 1.0, 0.15)
                    << s.height << " lines at " << w << "x" << h << ", colour " << int(s.pixels[0]);
            }
        }
}

// Hue in degrees and saturation (0-1) of a pixel, as HSV has them.
std::pair<double, double> hue_saturation(uint32_t p)
{
    const double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi == lo) return {0, 0};
    double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    if (h < 0) h += 6;
    return {60 * h, (hi - lo) / hi};
}

TEST(CrtLook, MonochromeLooksShowThePhosphorsHueAndTheColourLookNone)
{
    const Scene s = blocks(pc::Adapter::ega_mono, 4);
    struct Case {
        Look look;
        // Of every lit pixel: hue within 12 degrees (the brightest beams clip the strongest
        // channel, as a phosphor whitens when driven hard), at least this saturated.
        double hue, saturation;
    } cases[] = {{Look::crt_green, 120, 0.6}, {Look::crt_amber, 41, 0.95}, {Look::crt, 0, 0}, {Look::sharp, 0, 0}};
    for (const Case& c : cases) {
        int lit = 0;
        for (const uint32_t p : shown(s, c.look, 1400, 1050)) {
            if (luma(p) < 40) continue;  // the dimmest are rounded coarsely
            ++lit;
            const auto [hue, saturation] = hue_saturation(p);
            if (c.saturation == 0) {
                ASSERT_EQ(saturation, 0) << pc::look_name(c.look);
                continue;
            }
            ASSERT_NEAR(hue, c.hue, 12) << pc::look_name(c.look);
            ASSERT_GE(saturation, c.saturation) << pc::look_name(c.look);
        }
        EXPECT_GT(lit, 100000) << pc::look_name(c.look);
    }
}

TEST(CrtLook, OpacityBitsStay)
{
    for (const uint32_t p : shown(blocks(pc::Adapter::vga, 5), Look::crt, 1000, 750)) ASSERT_EQ(p >> 24, 0xFFu);
}

}  // namespace
