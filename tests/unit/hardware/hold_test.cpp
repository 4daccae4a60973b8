// The BIOS hold of the Pause key: the key that ends it is thrown away; the machine's clock
// stands still meanwhile, and the sound device is silent without losing its place.
#include <gtest/gtest.h>

#include <thread>

#include "pc/hardware/clock.h"
#include "pc/hardware/keyboard/bios_hold.h"
#include "pc/hardware/sound/live_speaker.h"
#include "tests/support/tone_analysis.h"

namespace {

using pc::Key;

TEST(BiosHold, TheKeyThatEndsTheHoldIsThrownAway)
{
    pc::BiosHold hold;
    pc::KeyBuffer keys;
    EXPECT_TRUE(hold.type(Key::character('a'), keys));
    hold.pause();
    EXPECT_TRUE(hold.held());
    hold.pause();  // Pause again gives no code: still held
    EXPECT_FALSE(hold.type(Key{}, keys)) << "a key without codes";
    EXPECT_TRUE(hold.held());
    hold.type(Key::extended(72), keys);
    EXPECT_FALSE(hold.held());
    hold.type(Key::character('b'), keys);

    std::vector<int> codes;
    while (keys.has_code()) codes.push_back(keys.take_code());
    EXPECT_EQ(codes, (std::vector<int>{'a', 'b'}));

    // A full buffer still ends a hold, and drops keys as it does without one.
    for (std::size_t i = 0; i < pc::KeyBuffer::kCapacity; ++i) EXPECT_TRUE(hold.type(Key::character('x'), keys));
    EXPECT_FALSE(hold.type(Key::character('y'), keys));
    hold.pause();
    hold.type(Key::character('z'), keys);
    EXPECT_FALSE(hold.held());
}

TEST(ClockHold, ARealClockStandsStillAndGoesOnFromThere)
{
    pc::Clock clock(false);
    clock.hold();
    ASSERT_TRUE(clock.held());
    const uint64_t stood = clock.now_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.now_ns(), stood);
    clock.sleep_until_ns(stood + 1'000'000'000u);  // returns at once: held time does not pass

    const pc::Clock copy = clock;  // a copy is held where the clock is
    EXPECT_TRUE(copy.held());
    EXPECT_EQ(copy.now_ns(), stood);

    const uint64_t before = pc::monotonic_ns();
    clock.release();
    const uint64_t after_release = clock.now_ns();
    const uint64_t after = pc::monotonic_ns();
    EXPECT_FALSE(clock.held());
    EXPECT_GE(after_release, stood);
    EXPECT_LE(after_release - stood, after - before) << "the held time was counted";

    // Sleeping on the clock after the hold waits machine time, not the time held.
    const uint64_t due = clock.now_ns() + 5'000'000;
    clock.sleep_until_ns(due);
    EXPECT_GE(clock.now_ns(), due);
}

TEST(ClockHold, AVirtualClockIsNotHeld)
{
    pc::Clock clock(true);
    clock.advance_ns(7);
    clock.hold();
    EXPECT_FALSE(clock.held());
    clock.advance_ns(5);
    clock.release();
    EXPECT_EQ(clock.now_ns(), 12u);
}

TEST(LiveSpeakerHold, TheDeviceIsSilentMeanwhileAndTheToneGoesOnWhole)
{
    // A 30 ms tone; the device's callbacks come in real time, the machine's clock stops for
    // 200 ms ten ms into it. The stream with the hold taken out is the stream without one.
    constexpr uint64_t kMs = 1'000'000;
    constexpr std::size_t kBuffer = 480;  // 10 ms
    const uint64_t lag = 20 * kMs;
    auto play = [&](bool with_hold, std::vector<int16_t>& held_part) {
        pc::LiveSpeaker live(lag);
        live.add({50 * kMs, 1331});
        live.add({80 * kMs, 0});
        std::vector<int16_t> stream;
        uint64_t machine_ns = 30 * kMs;
        for (int call = 0; call < 40; ++call) {
            const bool held = with_hold && call >= 6 && call < 26;
            std::vector<int16_t> out(kBuffer);
            live.fill(out.data(), out.size(), machine_ns, held);
            (held ? held_part : stream).insert((held ? held_part : stream).end(), out.begin(), out.end());
            if (!held) machine_ns += 10 * kMs;
        }
        EXPECT_EQ(live.jumps(), 0u);
        return stream;
    };
    std::vector<int16_t> unused, held_part;
    const auto plain = play(false, unused);
    const auto paused = play(true, held_part);
    ASSERT_EQ(held_part.size(), 20 * kBuffer);
    EXPECT_TRUE(std::all_of(held_part.begin(), held_part.end(), [](int16_t s) { return s == 0; }));
    ASSERT_EQ(paused.size(), 20 * kBuffer);
    EXPECT_EQ(std::vector<int16_t>(plain.begin(), plain.begin() + 20 * kBuffer), paused);
    const auto tones_heard = tones::find(paused, 48000, 4096);
    ASSERT_EQ(tones_heard.size(), 1u);
    EXPECT_NEAR(tones_heard[0].length(), 30 * 48, 4) << "the tone, whole around the hold";
    EXPECT_LT(tones_heard[0].start, 6 * kBuffer) << "the hold came while it sounded";
}

TEST(LiveSpeakerHold, AHoldBetweenTwoCallbacksLeavesTheStreamInStepWithTheClock)
{
    // The hold starts just after one callback and ends just before the next, so the buffer
    // rendered before it stands for machine time that had not yet come. The 250 ms tone's
    // end is added only once the clock has reached it, as the program does.
    constexpr uint64_t kMs = 1'000'000;
    constexpr std::size_t kBuffer = 480;  // 10 ms
    constexpr uint64_t kOffNs = 300 * kMs;
    pc::LiveSpeaker live(20 * kMs);
    live.add({50 * kMs, 1331});
    std::vector<int16_t> stream;
    uint64_t machine_ns = 30 * kMs;
    bool off_added = false;
    for (int call = 0; call < 50; ++call) {
        const bool held = call >= 10 && call < 30;
        std::vector<int16_t> out(kBuffer);
        live.fill(out.data(), out.size(), machine_ns, held);
        stream.insert(stream.end(), out.begin(), out.end());
        if (!off_added && machine_ns >= kOffNs) {
            live.add({kOffNs, 0});
            off_added = true;
        }
        if (!held && call != 9) machine_ns += 10 * kMs;
    }
    EXPECT_EQ(live.late_transitions(), 0u);
    const auto heard = tones::find(stream, 48000, 4096);
    ASSERT_EQ(heard.size(), 2u) << "the tone, cut by the hold";
    EXPECT_NEAR(heard[0].length() + heard[1].length(), 250 * 48, 4) << "heard longer or shorter than it is";
    EXPECT_GE(heard[1].start - heard[0].end, 20 * kBuffer) << "the device was not silent during the hold";
}

}  // namespace
