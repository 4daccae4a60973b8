// Presenting a frame in the window: colour expansion and scaling into the window's pixels,
// each beside a memcpy of the same output bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pc/hardware/video/text_screen.h"
#include "pc/render/presenter.h"
#include "ratios.h"

namespace {

constexpr int kWindowW = 1280, kWindowH = 960;

std::array<pc::Rgb, 16> colours()
{
    std::array<pc::Rgb, 16> c{};
    for (int i = 0; i < 16; ++i) c[i] = pc::Rgb{uint8_t(i * 17), uint8_t(i * 5), uint8_t(255 - i * 17)};
    return c;
}

std::vector<uint8_t> scene(int height)
{
    std::mt19937 rng(1);
    std::vector<uint8_t> px(640 * static_cast<std::size_t>(height));
    for (auto& p : px) p = rng() % 16;
    return px;
}

void BM_MemcpyWindow(benchmark::State& state)
{
    std::vector<uint32_t> src(kWindowW * kWindowH, 1), dst(kWindowW * kWindowH);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size() * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * dst.size() * 4);
}
BENCHMARK(BM_MemcpyWindow);

// Changes that cover the whole picture: a new screen.
pc::DirtyRects everything()
{
    pc::DirtyRects all;
    all.add_all();
    return all;
}

// A whole frame into a 1280 x 960 window (a new screen, and a new palette too): args are the
// picture's height, 480 (sharp, 2x) or 350 (2x then the smooth step to 960 rows).
void present_whole_frames(benchmark::State& state, pc::Look look)
{
    const int height = static_cast<int>(state.range(0));
    auto px = scene(height);
    std::vector<uint32_t> window(kWindowW * kWindowH);
    const pc::DirtyRects all = everything();
    pc::Frame pic{px.data(), 640, height, colours(), &all};
    const pc::Target target{window.data(), kWindowW, kWindowW, kWindowH, {}};
    pc::Presenter presenter;
    presenter.set_look(look);
    uint8_t flip = 0;
    for (auto _ : state) {
        pic.colours[14].r = ++flip;  // the fried effect's flashing palette entry
        benchmark::DoNotOptimize(presenter.present(pic, target, false).data());
    }
    state.SetBytesProcessed(state.iterations() * window.size() * 4);
}
void BM_PresentWholeFrame(benchmark::State& state) { present_whole_frames(state, pc::Look::sharp); }
BENCHMARK(BM_PresentWholeFrame)->Arg(480)->Arg(350)->Arg(200);

// A whole 480-line frame into a window that is no whole multiple of it, so smoothed across
// as well as down: args are the window's size, the first window of a 1366 x 768 desktop,
// 920 x 690 (1.44 times), and a 4K screensaver's root, 3840 x 2160 (4.5 times, with bars).
void present_not_a_multiple(benchmark::State& state, const pc::PresentKernels* kernels)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto px = scene(480);
    std::vector<uint32_t> window(static_cast<std::size_t>(w) * h);
    const pc::DirtyRects all = everything();
    pc::Frame pic{px.data(), 640, 480, colours(), &all};
    const pc::Target target{window.data(), w, w, h, {}};
    pc::Presenter presenter(kernels);
    uint8_t flip = 0;
    for (auto _ : state) {
        pic.colours[14].r = ++flip;
        benchmark::DoNotOptimize(presenter.present(pic, target, false).data());
    }
    state.SetBytesProcessed(state.iterations() * window.size() * 4);
}
void BM_PresentWholeFrameNotAMultiple(benchmark::State& state)
{
    present_not_a_multiple(state, pc::best_present_kernels());
}
BENCHMARK(BM_PresentWholeFrameNotAMultiple)->Args({920, 690})->Args({3840, 2160});
// The same through the plain per-pixel loops, which drew these sizes before there were SIMD
// loops for them.
void BM_PresentWholeFrameNotAMultiplePlain(benchmark::State& state) { present_not_a_multiple(state, nullptr); }
BENCHMARK(BM_PresentWholeFrameNotAMultiplePlain)->Args({920, 690})->Args({3840, 2160});

// A fried bug's flash: colour 14, shown by a few groups of pixels across the picture, changes,
// and nothing else does; args are the window's size, as above and 1280 x 960.
void BM_PresentPaletteFlash(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto px = scene(480);
    for (auto& p : px) p %= 14;
    for (int k = 0; k < 12; ++k)  // the ground's few yellow specks, and the fried bug
        for (int y = 40 * k; y < 40 * k + 6; ++y)
            for (int x = 50 * k + 20; x < 50 * k + 26; ++x) px[y * 640 + x] = 14;
    std::vector<uint32_t> window(static_cast<std::size_t>(w) * h);
    const pc::DirtyRects none;
    pc::Frame pic{px.data(), 640, 480, colours(), &none};
    const pc::Target target{window.data(), w, w, h, {}};
    pc::Presenter presenter;
    presenter.present(pic, target, false);
    uint8_t flip = 0;
    for (auto _ : state) {
        pic.colours[14].r = ++flip;
        benchmark::DoNotOptimize(presenter.present(pic, target, false).data());
    }
}
BENCHMARK(BM_PresentPaletteFlash)->Args({1280, 960})->Args({3840, 2160});

// The same in the CRT look: scanlines, beam spread, the beam's width by brightness.
void BM_PresentWholeFrameCrt(benchmark::State& state) { present_whole_frames(state, pc::Look::crt); }
BENCHMARK(BM_PresentWholeFrameCrt)->Arg(480)->Arg(350)->Arg(200);

// Nine 24 x 16 bugs drawn in new places, by XOR, with the rectangles they changed.
void move_nine_bugs(uint8_t* px, pc::DirtyRects& changes, int frame)
{
    changes.clear();
    for (int b = 0; b < 9; ++b) {
        const int x0 = (b * 67 + frame) % 600, y0 = (b * 47 + frame) % 460;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 24; ++x) px[y * 640 + x] ^= 9;
        changes.add(pc::Rect{x0, y0, 24, 16});
    }
}

// A frame of play: nine 24 x 16 bugs move. told: the frame says which rectangles changed,
// as the screen records them for the window; otherwise the presenter compares tiles, as it
// does for the text screen.
void present_nine_bugs(benchmark::State& state, bool told, pc::Look look = pc::Look::sharp)
{
    auto px = scene(480);
    std::vector<uint32_t> window(kWindowW * kWindowH);
    pc::DirtyRects changes;
    const pc::Frame pic{px.data(), 640, 480, colours(), told ? &changes : nullptr};
    const pc::Target target{window.data(), kWindowW, kWindowW, kWindowH, {}};
    pc::Presenter presenter;
    presenter.set_look(look);
    presenter.present(pic, target, false);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        move_nine_bugs(px.data(), changes, frame);
        benchmark::DoNotOptimize(presenter.present(pic, target, false).data());
    }
}

void BM_PresentNineBugFrame(benchmark::State& state) { present_nine_bugs(state, true); }
BENCHMARK(BM_PresentNineBugFrame);

void BM_PresentNineBugFrameCompared(benchmark::State& state) { present_nine_bugs(state, false); }
BENCHMARK(BM_PresentNineBugFrameCompared);

void BM_PresentNineBugFrameCrt(benchmark::State& state) { present_nine_bugs(state, true, pc::Look::crt); }
BENCHMARK(BM_PresentNineBugFrameCrt);

// The nine bugs' pixel work alone, for what the presents above add to it.
void BM_NineBugPixelsBaseline(benchmark::State& state)
{
    auto px = scene(480);
    pc::DirtyRects changes;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        move_nine_bugs(px.data(), changes, frame);
        benchmark::DoNotOptimize(px.data());
        benchmark::DoNotOptimize(changes.rects().data());
    }
}
BENCHMARK(BM_NineBugPixelsBaseline);

// A frame in which nothing changed.
void BM_PresentUnchangedFrame(benchmark::State& state)
{
    auto px = scene(480);
    std::vector<uint32_t> window(kWindowW * kWindowH);
    const pc::DirtyRects none;
    const pc::Frame pic{px.data(), 640, 480, colours(), &none};
    const pc::Target target{window.data(), kWindowW, kWindowW, kWindowH, {}};
    pc::Presenter presenter;
    presenter.present(pic, target, false);
    for (auto _ : state) benchmark::DoNotOptimize(presenter.present(pic, target, false).data());
}
BENCHMARK(BM_PresentUnchangedFrame);

// The text screen's picture, made when the text changes.
void BM_RenderTextScreen(benchmark::State& state)
{
    pc::TextScreen text;
    for (int i = 0; i < 25; ++i) text.write("You fried 12 nasty little bugs! You fried 12 nasty little bugs!\r\n");
    std::vector<uint8_t> px(pc::TextScreen::kPixelWidth * pc::TextScreen::kPixelHeight);
    for (auto _ : state) {
        text.render(px.data());
        benchmark::DoNotOptimize(px.data());
    }
    state.SetBytesProcessed(state.iterations() * px.size());
}
BENCHMARK(BM_RenderTextScreen);

const bool kRatios =
    bench_ratios::against("BM_PresentWholeFrame/480", "BM_MemcpyWindow", "<= 1.0x") &&
    bench_ratios::against("BM_PresentWholeFrame/350", "BM_MemcpyWindow", "<= 1.5x") &&
    bench_ratios::against("BM_PresentWholeFrame/200", "BM_MemcpyWindow", "<= 1.5x") &&
    bench_ratios::against("BM_PresentWholeFrameCrt/480", "BM_PresentWholeFrame/480", "<= 2.0x") &&
    bench_ratios::against("BM_PresentWholeFrameCrt/350", "BM_PresentWholeFrame/350", "<= 2.0x") &&
    bench_ratios::against("BM_PresentWholeFrameCrt/200", "BM_PresentWholeFrame/200", "<= 2.0x") &&
    bench_ratios::against("BM_PresentWholeFrameNotAMultiple/920/690", "BM_PresentWholeFrame/480", "<= 6.0x") &&
    bench_ratios::against("BM_PresentWholeFrameNotAMultiple/920/690", "BM_PresentWholeFrameNotAMultiplePlain/920/690",
                          "<= 0.4x") &&
    bench_ratios::against("BM_PresentWholeFrameNotAMultiple/3840/2160", "BM_PresentWholeFrame/480") &&
    bench_ratios::against("BM_PresentWholeFrameNotAMultiple/3840/2160",
                          "BM_PresentWholeFrameNotAMultiplePlain/3840/2160", "<= 0.6x") &&
    // A flash against drawing all of the picture, which it did before.
    bench_ratios::against("BM_PresentPaletteFlash/1280/960", "BM_PresentWholeFrame/480", "<= 0.3x") &&
    bench_ratios::against("BM_PresentPaletteFlash/3840/2160", "BM_PresentWholeFrameNotAMultiple/3840/2160",
                          "<= 0.05x") &&
    bench_ratios::against("BM_PresentNineBugFrame", "BM_MemcpyWindow", "<= 15 us") &&
    bench_ratios::against("BM_PresentNineBugFrameCompared", "BM_MemcpyWindow") &&
    // A play frame in the CRT look: within the sharp look's bound (15 us) and half as much again.
    bench_ratios::against("BM_PresentNineBugFrameCrt", "BM_MemcpyWindow", "<= 22.5 us") &&
    bench_ratios::against("BM_PresentNineBugFrameCrt", "BM_PresentNineBugFrame") &&
    bench_ratios::against("BM_PresentUnchangedFrame", "BM_MemcpyWindow", "<= 1 us") &&
    bench_ratios::against("BM_RenderTextScreen", "BM_MemcpyWindow");

}  // namespace
