// What the screen records as changed: every pixel a drawing call changes lies in one of the
// rectangles, which stay close to what was drawn; the palette and the mode count as all.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "pc/hardware/video/screen.h"
#include "tools/harness/pictures.h"

namespace {

bool covered(const pc::DirtyRects& d, int x, int y)
{
    if (d.all()) return true;
    for (const pc::Rect& r : d.rects())
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

long area(const pc::DirtyRects& d)
{
    long a = 0;
    for (const pc::Rect& r : d.rects()) a += r.area();
    return a;
}

TEST(ScreenChanges, EveryChangedPixelIsInARectangleCloseToWhatWasDrawn)
{
    const auto sprite = testing_pictures::make_picture(24, 16, [](int c, int r) { return (c * 3 + r) % 16; });
    struct Case {
        const char* what;
        std::function<void(pc::Screen&)> draw;
        long most_area;  // the rectangles cover no more than this
    } cases[] = {
        {"put", [&](pc::Screen& s) { s.put_image(100, 50, sprite.data(), sprite.size(), pc::kXorPut); }, 24 * 16},
        {"put cut at the bottom",
         [&](pc::Screen& s) { s.put_image(300, 470, sprite.data(), sprite.size(), pc::kCopyPut); }, 24 * 10},
        {"pixel", [](pc::Screen& s) { s.put_pixel(639, 479, 9); }, 1},
        {"line", [](pc::Screen& s) { s.draw_line(10, 400, 200, 380, 12); }, 191 * 21},
        {"line off the edges", [](pc::Screen& s) { s.draw_line(-50, -10, 700, 20, 12); }, 640 * 21},
        {"fill",
         [](pc::Screen& s) {
             s.draw_line(0, 300, 639, 320, 8);
             s.flood_fill(5, 470, 2, 8);
         },
         640 * 180},
        {"bug moves",
         [&](pc::Screen& s) {
             for (int i = 0; i < 9; ++i) {
                 s.put_image(50 + 60 * i, 100 + 20 * i, sprite.data(), sprite.size(), pc::kXorPut);
                 s.put_image(51 + 60 * i, 101 + 20 * i, sprite.data(), sprite.size(), pc::kXorPut);
             }
         },
         9 * (25 * 17 + pc::DirtyRects::kMergeSlackPixels)},
    };
    for (const auto& c : cases) {
        pc::Screen s;
        s.start(*pc::detected_mode(pc::Adapter::vga));
        std::mt19937 rng(5);
        for (int i = 0; i < 640 * 480; ++i) s.pixels()[i] = static_cast<uint8_t>(rng() % 15 + 1) & 7;
        const std::vector<uint8_t> before(s.pixels(), s.pixels() + 640 * 480);
        s.clear_changes();
        c.draw(s);
        const pc::DirtyRects& d = s.changes();
        EXPECT_FALSE(d.all()) << c.what;
        EXPECT_FALSE(d.empty()) << c.what;
        EXPECT_LE(area(d), c.most_area) << c.what;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (s.pixels()[y * 640 + x] != before[y * 640 + x]) {
                    ASSERT_TRUE(covered(d, x, y)) << c.what << ": " << x << "," << y;
                }
            }
    }
}

// A new palette changes no pixel: the displays compare colours, and redraw the pixels that
// show the new ones. It still counts as a change to show.
TEST(ScreenChanges, ModeChangesEverythingAndThePaletteNoPixel)
{
    pc::Screen s;
    s.start(*pc::detected_mode(pc::Adapter::ega));
    EXPECT_TRUE(s.changes().all());
    s.clear_changes();
    EXPECT_TRUE(s.changes().empty());
    s.put_pixel(700, 10, 3);  // off the screen: nothing
    s.set_palette(16, 3);     // no such entry: nothing
    EXPECT_TRUE(s.changes().empty());
    const uint64_t version = s.version();
    s.set_palette(3, 9);
    EXPECT_TRUE(s.changes().empty());
    EXPECT_GT(s.version(), version);
    s.stop();
    EXPECT_TRUE(s.changes().all());
}

}  // namespace
