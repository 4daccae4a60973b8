#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/globals.h"
#include "pc/dos/graphics.h"
#include "pc/dos/runtime.h"
#include "pc/machine/headless_display.h"
#include "pc/machine/machine.h"
#include "ratios.h"
#include "tools/harness/pictures.h"

namespace {

using testing_pictures::make_picture;

constexpr int kSpriteW = 24, kSpriteH = 16;

// The machine is shared by the whole program, so the display is made only once, while the clock
// and the screen mode are set anew on each call. Callers that draw through bgi ignore the result,
// since those calls take no machine.
pc::Machine& vga_machine()
{
    auto& m = pc::machine();
    m.clock = pc::Clock(true);
    if (!m.display) m.display = pc::make_headless_display();
    m.screen.start(*pc::detected_mode(pc::Adapter::vga));
    return m;
}

std::vector<uint8_t> bug_picture(int w, int h)
{
    return make_picture(w, h, [](int c, int r) { return (c * 3 + r) % 16; });
}

// Baseline for a put: copying the same W x H bytes into the frame buffer row by row.
void BM_CopyRowsBaseline(benchmark::State& state)
{
    auto& m = vga_machine();
    std::vector<uint8_t> src(kSpriteW * kSpriteH, 5);
    for (auto _ : state) {
        for (int r = 0; r < kSpriteH; ++r)
            std::memcpy(m.screen.pixels() + (200 + r) * 640 + 250, src.data() + r * kSpriteW, kSpriteW);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyRowsBaseline);

// XOR puts undo themselves: columns 250, 251, 250, 251 put the sprite twice at each place, so
// after four passes the screen is as it began, however long the loop runs.
void BM_XorPut24x16(benchmark::State& state)
{
    vga_machine();
    void* sprite = dos::malloc(bug_picture(kSpriteW, kSpriteH).size());
    const auto bytes = bug_picture(kSpriteW, kSpriteH);
    std::memcpy(sprite, bytes.data(), bytes.size());
    int x = 250;
    for (auto _ : state) {
        bgi::putimage(x, 200, sprite, bgi::XOR_PUT);
        x = x == 250 ? 251 : 250;  // odd and even columns, as bugs wander
        benchmark::ClobberMemory();
    }
    dos::free(sprite);
}
BENCHMARK(BM_XorPut24x16);

// Baseline for a probe: copying one byte out of the frame buffer.
void BM_ReadByteBaseline(benchmark::State& state)
{
    auto& m = vga_machine();
    uint8_t out = 0;
    int i = 0;
    for (auto _ : state) {
        // The mask keeps the column within 0 to 255, the same stretch of row 200 that BM_GetPixel
        // probes.
        std::memcpy(&out, m.screen.pixels() + 200 * 640 + (i++ & 255), 1);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ReadByteBaseline);

void BM_GetPixel(benchmark::State& state)
{
    vga_machine();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bgi::getpixel(i++ & 255, 200));
}
BENCHMARK(BM_GetPixel);

// The ground of the playfield: a wandering line from row 300, closed right and at the bottom.
int draw_ground(pc::Screen& s)
{
    // A fixed seed gives the same ground each time, so the memset baseline and the fill cover
    // equal areas. The first step makes 1002789326, whose upper bits are 15301; modulo 3 that is
    // 1, so the line stays at row 300.
    uint32_t seed = 12345;
    int y = 300;
    for (int x = 0; x < 639; ++x) {
        seed = seed * 22695477u + 1u;
        const int r = static_cast<int>((seed >> 16) & 0x7FFF) % 3;
        y += r == 0 ? -1 : r == 2 ? 1 : 0;
        s.put_pixel(x, y, 8);
    }
    s.draw_line(639, y, 639, 479, 8);
    s.draw_line(0, 479, 639, 479, 8);
    // The start point must lie below the line, or the fill would take the sky instead. Colour 8
    // bounds it above, right and below; on the left the screen's edge does.
    s.flood_fill(125, 325, 2, 8);
    int filled = 0;
    // Counts colour 2 over the whole screen, so it is the ground's area only if nothing else has
    // that colour.
    for (int i = 0; i < 640 * 480; ++i) filled += s.pixels()[i] == 2;
    return filled;
}

void BM_MemsetGroundBaseline(benchmark::State& state)
{
    auto& m = vga_machine();
    const int filled = draw_ground(m.screen);
    std::vector<uint8_t> ground(static_cast<std::size_t>(filled));
    uint8_t c = 2;
    for (auto _ : state) {
        // XOR with 7 swaps 2 and 5, the same two colours that BM_GroundFill alternates.
        std::memset(ground.data(), c ^= 7, ground.size());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = filled;
}
BENCHMARK(BM_MemsetGroundBaseline);

// The ground's flood fill, which the program does once a run, as play starts. Its bound is
// what a user could see: a frame at the default 60 fps lasts 16.7 ms, and 50 us is 0.3 % of
// it, the first frame not noticeably later. A fill by spans measures 7-9 us here, 11x the
// memset of its pixels, the ratio printed beside it; the per-span work (a seed, a search each
// way, two neighbour rows looked over) is most of it. A fill that went back to a pixel at a
// time (about 210 us here) is over the bound.
void BM_GroundFill(benchmark::State& state)
{
    auto& m = vga_machine();
    state.counters["pixels"] = draw_ground(m.screen);
    int colour = 2;
    for (auto _ : state) {
        colour = colour == 2 ? 5 : 2;  // each pass repaints the whole ground
        m.screen.flood_fill(125, 325, colour, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GroundFill);

// Baseline for a frame: the bytes of 9 bugs' erase and draw, 16 x 12 each.
void BM_NineBugBytesBaseline(benchmark::State& state)
{
    auto& m = vga_machine();
    std::vector<uint8_t> src(16 * 12, 3);
    for (auto _ : state) {
        // Eighteen copies stand for nine erases and nine draws: 18 x 16 x 12 = 3456 bytes a pass.
        for (int bug = 0; bug < 18; ++bug)
            for (int r = 0; r < 12; ++r)
                std::memcpy(m.screen.pixels() + (120 + bug + r) * 640 + 220 + bug, src.data() + r * 16, 16);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NineBugBytesBaseline);

// Sets the game's globals by hand in place of its start-up. Each bug is put on the screen once
// before timing, so the picture already matches bug_x and bug_y when the first step runs.
void BM_NineBugFrame(benchmark::State& state)
{
    auto& m = vga_machine();
    const auto bytes = make_picture(16, 12, [](int c, int r) { return (c + r) % 2 ? 4 : 0; });
    zapnik::bug_sprite = dos::malloc(bytes.size());
    std::memcpy(zapnik::bug_sprite, bytes.data(), bytes.size());
    zapnik::max_x = static_cast<int16_t>(m.screen.max_x());
    zapnik::max_y = static_cast<int16_t>(m.screen.max_y());
    zapnik::bug_limit = 9;
    zapnik::bug_count = 9;
    for (int i = 0; i < 9; ++i) {
        zapnik::bug_x[i] = static_cast<int16_t>(220 + 7 * i);
        zapnik::bug_y[i] = static_cast<int16_t>(130 + 5 * i);
        bgi::putimage(zapnik::bug_x[i], zapnik::bug_y[i], zapnik::bug_sprite, bgi::XOR_PUT);
    }
    for (auto _ : state) {  // nothing light grey on screen: no bug is fried, all nine stay
        zapnik::spawn_step();
        zapnik::move_step();
        benchmark::ClobberMemory();
    }
    dos::free(zapnik::bug_sprite);
}
BENCHMARK(BM_NineBugFrame);

}  // namespace
namespace {
// The same sprite as BM_XorPut24x16, but handed straight to the screen, without the bgi call in
// between.
void BM_ScreenXorPutDirect(benchmark::State& state)
{
    auto& m = vga_machine();
    const auto bytes = bug_picture(kSpriteW, kSpriteH);
    int x = 250;
    for (auto _ : state) {
        m.screen.put_image(x, 200, bytes.data(), bytes.size(), pc::kXorPut);
        x = x == 250 ? 258 : 250;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenXorPutDirect);

const bool kRatios = bench_ratios::against("BM_XorPut24x16", "BM_CopyRowsBaseline") &&
                     bench_ratios::against("BM_ScreenXorPutDirect", "BM_CopyRowsBaseline") &&
                     bench_ratios::against("BM_GetPixel", "BM_ReadByteBaseline") &&
                     bench_ratios::against("BM_GroundFill", "BM_MemsetGroundBaseline", "<= 50 us") &&
                     bench_ratios::against("BM_NineBugFrame", "BM_NineBugBytesBaseline");
}  // namespace
