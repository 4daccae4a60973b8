// The frames of a screen animation: the pictures they add up to, the rectangles they cover,
// palette changes, and delays that keep the time shown.
#include "pc/formats/animation_frames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

using pc::AnimationFrame;
using pc::AnimationFrames;
using pc::Rgb;

constexpr int kW = 40, kH = 30;
constexpr uint64_t kMs = 1'000'000;

std::array<Rgb, 16> grey_palette()
{
    std::array<Rgb, 16> p{};
    for (int i = 0; i < 16; ++i) p[i] = Rgb{uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)};
    return p;
}

// A picture the test changes, and what a GIF viewer shows after each frame.
struct Recorder {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kW * kH, 0);
    std::array<Rgb, 16> colours = grey_palette();
    std::vector<AnimationFrame> frames;
    std::vector<std::vector<Rgb>> shown;  // the viewer's picture after each frame
    std::vector<Rgb> canvas = std::vector<Rgb>(kW * kH, Rgb{1, 2, 3});
    AnimationFrames animation{[this](const AnimationFrame& f) {
        frames.push_back(f);
        for (int y = 0; y < f.rect.h; ++y)
            for (int x = 0; x < f.rect.w; ++x) {
                const uint8_t v = f.pixels[y * f.rect.w + x];
                if (v != AnimationFrames::kSeeThrough) canvas[(f.rect.y + y) * kW + f.rect.x + x] = f.colours.at(v);
            }
        shown.push_back(canvas);
    }};

    void show(uint64_t at_ns) { animation.show(pc::ShownPicture{pixels.data(), kW, kH, colours}, at_ns); }
    void finish_at(uint64_t at_ns) { animation.finish(at_ns); }
    std::vector<Rgb> looks() const
    {
        std::vector<Rgb> rgb;
        for (uint8_t v : pixels) rgb.push_back(colours[v]);
        return rgb;
    }
    unsigned total_cs() const
    {
        return std::accumulate(frames.begin(), frames.end(), 0u,
                               [](unsigned s, const AnimationFrame& f) { return s + f.delay_cs; });
    }
};

TEST(AnimationFrames, EachFrameIsTheBoxOfWhatChangedAndAddsUpToThePicture)
{
    Recorder r;
    r.pixels[5 * kW + 7] = 3;
    r.show(1000 * kMs);  // times count from the first picture
    const auto first = r.looks();
    // Two pixels apart, and one that changes to what it was: the box of the two, see-through
    // between them.
    r.pixels[10 * kW + 20] = 9;
    r.pixels[12 * kW + 25] = 4;
    r.show(1050 * kMs);
    const auto second = r.looks();
    r.finish_at(1000 * kMs + 123 * kMs);
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].rect, (pc::Rect{0, 0, kW, kH}));
    EXPECT_EQ(r.frames[0].delay_cs, 5u);
    EXPECT_EQ(r.shown[0], first);
    EXPECT_EQ(r.frames[1].rect, (pc::Rect{20, 10, 6, 3}));
    EXPECT_EQ(r.frames[1].delay_cs, 7u);  // 50 ms to 123 ms, to the hundredth
    EXPECT_EQ(r.shown[1], second);
    const auto& px = r.frames[1].pixels;
    EXPECT_EQ(std::count(px.begin(), px.end(), AnimationFrames::kSeeThrough), 6 * 3 - 2);
}

TEST(AnimationFrames, APaletteChangeRedrawsJustThePixelsOfItsEntry)
{
    Recorder r;
    r.pixels[3 * kW + 4] = 14;
    r.pixels[8 * kW + 30] = 14;
    r.pixels[20 * kW + 10] = 2;
    r.show(0);
    const Rgb flash{0xFF, 0x55, 0xFF};
    r.colours[14] = flash;
    r.show(100 * kMs);
    r.colours[14] = r.colours[0];  // looks like the background now
    r.show(200 * kMs);
    r.colours[5] = flash;  // an entry that nothing shows: nothing looks different
    r.show(300 * kMs);
    r.finish_at(400 * kMs);
    ASSERT_EQ(r.frames.size(), 4u);
    for (int i : {1, 2}) {
        EXPECT_EQ(r.frames[i].rect, (pc::Rect{4, 3, 27, 6})) << i;
        EXPECT_EQ(r.frames[i].pixels[0], 14) << i;
        EXPECT_EQ(r.frames[i].pixels.back(), 14) << i;
    }
    EXPECT_EQ(r.frames[1].colours[14], flash);
    EXPECT_EQ(r.shown[1][3 * kW + 4], flash);
    EXPECT_EQ(r.shown[2][8 * kW + 30], r.colours[0]);
    EXPECT_EQ(r.frames[3].pixels, std::vector<uint8_t>{AnimationFrames::kSeeThrough});
    EXPECT_EQ(r.shown[3], r.looks());
    EXPECT_EQ(r.total_cs(), 40u);
}

// Pictures at a steady rate or at random times: each frame shows the latest picture from
// before the next frame begins, no delay but the last is under the least that browsers
// keep, and the delays add up to the time from the first picture to the end.
TEST(AnimationFrames, DelaysKeepTheTimeAtAnyFrameRate)
{
    struct Case {
        const char* name;
        uint64_t period_ns;  // 0: random gaps from 0 to 40 ms
    };
    for (const Case c : {Case{"30 fps", 1'000'000'000 / 30}, Case{"60 fps", 1'000'000'000 / 60},
                         Case{"70 fps", 1'000'000'000 / 70}, Case{"random", 0}}) {
        Recorder r;
        std::mt19937 random(7);
        std::vector<std::pair<uint64_t, std::vector<Rgb>>> pictures;  // when, what
        const uint64_t start_ns = 5 * kMs + 1;
        uint64_t t = start_ns;
        for (int i = 0; i < 300; ++i) {
            uint8_t& changed = r.pixels[random() % r.pixels.size()];
            changed = static_cast<uint8_t>((changed + 1 + random() % 15) % 16);
            if (i % 50 == 49) r.colours[random() % 16] = Rgb{uint8_t(random()), 0, 0};
            r.show(t);
            pictures.emplace_back(t, r.looks());
            t += c.period_ns != 0 ? c.period_ns : random() % (40 * kMs);
        }
        r.finish_at(t);
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(r.frames.empty());
        EXPECT_EQ(r.total_cs(), (t - start_ns) / (10 * kMs));
        unsigned begin_cs = 0;
        for (std::size_t k = 0; k < r.frames.size(); ++k) {
            const unsigned end_cs = begin_cs + r.frames[k].delay_cs;
            if (k + 1 < r.frames.size()) {
                EXPECT_GE(r.frames[k].delay_cs, AnimationFrames::kMinDelayCs) << k;
            }
            // The latest picture shown before the next frame's hundredth.
            const std::vector<Rgb>* expected = &pictures.front().second;
            for (const auto& [when, looks] : pictures)
                if (k + 1 == r.frames.size() || (when - start_ns) / (10 * kMs) < end_cs) expected = &looks;
            EXPECT_TRUE(r.shown[k] == *expected) << "frame " << k;
            begin_cs = end_cs;
        }
        if (c.period_ns == 1'000'000'000 / 30) {
            EXPECT_EQ(r.frames.size(), pictures.size()) << "no picture is lost";
        }
    }
}

TEST(AnimationFrames, AStillLongerThanAFrameHoldsGoesOnInEmptyFrames)
{
    Recorder r;
    r.show(0);
    r.finish_at(1000 * 1000 * kMs);  // 100,000 hundredths
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].delay_cs, AnimationFrames::kMaxDelayCs);
    EXPECT_EQ(r.frames[1].delay_cs, 100'000u - AnimationFrames::kMaxDelayCs);
    EXPECT_EQ(r.frames[1].pixels, std::vector<uint8_t>{AnimationFrames::kSeeThrough});
    EXPECT_EQ(r.shown[1], r.looks());
}

TEST(AnimationFrames, NothingShownGivesNoFramesAndAnotherSizeEndsTheAnimation)
{
    Recorder none;
    none.finish_at(50 * kMs);
    EXPECT_TRUE(none.frames.empty());

    Recorder r;
    r.show(0);
    std::vector<uint8_t> bigger(kW * (kH + 1), 1);
    r.animation.show(pc::ShownPicture{bigger.data(), kW, kH + 1, r.colours}, 30 * kMs);
    r.show(60 * kMs);
    r.finish_at(90 * kMs);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].delay_cs, 3u);
    EXPECT_TRUE(r.animation.finished());
}

}  // namespace
