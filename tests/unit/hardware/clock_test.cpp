// The machine's clock during the BIOS hold: a real clock stands still and goes on from
// there; a virtual one, which moves only by the program's delays, is not held.
#include "pc/hardware/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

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

}  // namespace
