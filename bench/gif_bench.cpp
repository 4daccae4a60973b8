// The cost of one frame of an animated GIF recording: finding what changed on the screen,
// then encoding it through giflib, beside a plain copy of the whole screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/formats/animation_frames.h"
#include "pc/formats/gif/gif_file.h"
#include "ratios.h"

namespace {

constexpr int kW = 640, kH = 480;

// A night scene with some detail, as the backdrop gives the screen.
std::vector<uint8_t> scene()
{
    std::vector<uint8_t> s(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            s[y * kW + x] = y > 300 ? 2 : (x * 7 + y * 3) % 23 == 0 ? 15 : (x / 40 + y / 30) % 3;
    return s;
}

// Nine 16 x 12 bugs spread over the screen, moved one pixel in frame number n.
void move_bugs(std::vector<uint8_t>& screen, int n)
{
    for (int bug = 0; bug < 9; ++bug) {
        const int x0 = 40 + bug * 65 + n % 7, y0 = 30 + (bug * 97) % 250 + n % 5;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) screen[(y0 + r) * kW + x0 + c] ^= 4;
    }
}

void BM_ScreenCopyBaseline(benchmark::State& state)
{
    const auto from = scene();
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenCopyBaseline);

// One frame of nine bugs moving, at 30 frames a second (so every picture is a frame).
void BM_GifFrameOfNineBugs(benchmark::State& state)
{
    auto screen = scene();
    std::array<pc::Rgb, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = pc::Rgb{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8)};
    pc::GifFile file;
    std::string error;
    if (!file.open("/dev/null", error)) state.SkipWithError(error.c_str());
    pc::AnimationFrames frames([&](const pc::AnimationFrame& f) { file.add(f, kW, kH, error); });
    uint64_t at_ns = 0;
    int n = 0;
    for (auto _ : state) {
        move_bugs(screen, n++);
        frames.show(pc::ShownPicture{screen.data(), kW, kH, colours}, at_ns);
        at_ns += 1'000'000'000 / 30;
    }
    frames.finish(at_ns);
    file.finish(error);
}
BENCHMARK(BM_GifFrameOfNineBugs);

const bool gif_ratio = bench_ratios::against("BM_GifFrameOfNineBugs", "BM_ScreenCopyBaseline");

}  // namespace
