// The game's rising chirps, on the machine's speaker: the fried effect's three chirps
// exact to the millisecond and the divisor, and the sweeps at the edges of their numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "tests/support/machine_speaker.h"

namespace {

// tone_sweep on a machine with a virtual clock, watching the speaker's timeline.
class ToneSweep : public machine_speaker::Test {};

TEST_F(ToneSweep, TheFriedEffectsThreeChirpsAreExact)
{
    struct Chirp {
        int start_hz, steps, step_hz;
    };
    uint64_t t = 0;
    std::vector<Tone> expected;
    for (const Chirp c : {Chirp{6000, 12, 83}, Chirp{7000, 6, 166}, Chirp{8000, 6, 166}}) {
        zapnik::tone_sweep(static_cast<int16_t>(c.start_hz), 1, 10, static_cast<int16_t>(c.steps),
                           static_cast<int16_t>(c.step_hz));
        t += 10;
        for (int k = 0; k < c.steps; ++k, t += 11)
            expected.push_back({t, t + 1, static_cast<uint16_t>(pc::kTimerHz / (c.start_hz + c.step_hz * k))});
        EXPECT_EQ(timeline.back().divisor, 0);  // silent after each chirp
    }
    const auto heard = tones();
    ASSERT_EQ(heard.size(), 24u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].on_ms, expected[i].on_ms) << i;
        EXPECT_EQ(heard[i].off_ms, expected[i].off_ms) << i;
        EXPECT_EQ(heard[i].divisor, expected[i].divisor) << i;
    }
    EXPECT_EQ(heard.front().divisor, 198);
    EXPECT_EQ(elapsed_ms(), 294u);
}

TEST_F(ToneSweep, EdgeCases)
{
    struct Case {
        const char* name;
        int start_hz, on_ms, off_ms, steps, step_hz;
        std::vector<uint16_t> divisors;  // of the tones heard, in order
        uint64_t length_ms;
    };
    const Case cases[] = {
        {"no_steps", 1000, 1, 10, 0, 50, {}, 10},
        {"no_rise", 1000, 1, 10, 5, 0, {}, 10},
        {"no_silence_between", 1000, 2, 0, 3, 100, {1193, 1084, 994}, 6},
        {"too_low_to_sound", 10, 1, 10, 2, 5, {}, 32},
        {"product_wraps", 1000, 1, 10, 3, -32768, {1193}, 21},
    };
    for (const auto& c : cases) {
        SetUp();
        timeline.clear();
        zapnik::tone_sweep(static_cast<int16_t>(c.start_hz), static_cast<int16_t>(c.on_ms),
                           static_cast<int16_t>(c.off_ms), static_cast<int16_t>(c.steps),
                           static_cast<int16_t>(c.step_hz));
        std::vector<uint16_t> heard;
        for (const auto& tone : tones())
            if (tone.off_ms > tone.on_ms) heard.push_back(tone.divisor);
        EXPECT_EQ(heard, c.divisors) << c.name;
        EXPECT_EQ(elapsed_ms(), c.length_ms) << c.name;
        EXPECT_EQ(timeline.back().divisor, 0) << c.name;
    }
}

}  // namespace
