// The fill against a plain one, pixel for pixel, on random screens: the plain fill fills a
// seed's span, then pushes a seed for each run of pixels above and below that are neither
// border nor fill, one pixel at a time.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pc/hardware/video/screen.h"

namespace {

void plain_fill(std::vector<uint8_t>& px, int w, int h, int x, int y, uint8_t fill, uint8_t border)
{
    auto at = [&](int cx, int cy) -> uint8_t& { return px[static_cast<std::size_t>(cy) * w + cx]; };
    if (x < 0 || y < 0 || x >= w || y >= h || at(x, y) == border) return;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    bool first = true;
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (at(sx, sy) == border || (!first && at(sx, sy) == fill)) continue;
        first = false;
        int left = sx, right = sx;
        while (left > 0 && at(left - 1, sy) != border) --left;
        while (right < w - 1 && at(right + 1, sy) != border) ++right;
        for (int i = left; i <= right; ++i) at(i, sy) = fill;
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool in_run = false;
            for (int i = left; i <= right; ++i) {
                const bool open = at(i, ny) != border && at(i, ny) != fill;
                if (open && !in_run) seeds.emplace_back(i, ny);
                in_run = open;
            }
        }
    }
}

TEST(FloodFill, FillsTheSamePixelsAsThePlainFillOnRandomScreens)
{
    struct Case {
        pc::Adapter adapter;
        int border_percent;  // how much of the screen is border
        int fill_percent;    // how much already has the fill colour
        uint8_t fill, border;
    } cases[] = {
        {pc::Adapter::vga, 30, 10, 2, 8},
        {pc::Adapter::vga, 45, 0, 2, 8},   // near the point where the border stops enclosing
        {pc::Adapter::vga, 10, 40, 2, 8},  // much of the fill colour: spreading is blocked up and down
        {pc::Adapter::ega, 55, 5, 5, 1},
        {pc::Adapter::ega_200, 20, 20, 7, 7},  // fill colour is the border colour
        {pc::Adapter::vga, 2, 0, 2, 8},
    };
    std::mt19937 rng(17);
    for (const auto& c : cases) {
        for (int round = 0; round < 8; ++round) {
            pc::Screen s;
            s.start(*pc::detected_mode(c.adapter));
            const int w = s.width(), h = s.height();
            // Blotches and lines as well as scattered pixels, so that spans are long and short.
            for (int i = 0; i < w * h; ++i) {
                const int r = static_cast<int>(rng() % 100);
                s.pixels()[i] = r < c.border_percent                    ? c.border
                                : r < c.border_percent + c.fill_percent ? c.fill
                                                                        : static_cast<uint8_t>(rng() % 16);
            }
            for (int i = 0; i < 40; ++i)
                s.draw_line(static_cast<int>(rng() % w), static_cast<int>(rng() % h), static_cast<int>(rng() % w),
                            static_cast<int>(rng() % h), rng() % 3 ? c.border : c.fill);
            std::vector<uint8_t> want(s.pixels(), s.pixels() + w * h);
            const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
            plain_fill(want, w, h, x, y, c.fill, c.border);
            s.flood_fill(x, y, c.fill, c.border);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), s.pixels()))
                << "case " << (&c - cases) << " round " << round << " seed " << x << "," << y;
        }
    }
}

}  // namespace
