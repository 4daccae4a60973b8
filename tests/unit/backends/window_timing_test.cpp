// When the windows show the picture and how long they wait: a change within the pacing
// interval waits for its turn, a switch between text and graphics does not; a wait ends at
// its deadline, at the notice's end or at a waiting change's turn, and a short one sleeps on
// the clock.
#include "pc/backends/common/window_timing.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using pc::PictureState;
using pc::PresentTurn;
using pc::WaitAsked;
using pc::WaitBudget;

// Nanoseconds in a millisecond, for the clock values and deadlines that are plain integers.
constexpr uint64_t kMs = 1'000'000;

TEST(WindowTiming, AChangeWaitsForItsTurnAndASwitchShowsAtOnce)
{
    // The graphics state keeps the number 7 of the picture already shown, so only its flag
    // differs. That proves the switch alone is enough to skip the wait, where a new number alone
    // has to wait out the 8 ms.
    const PictureState text{false, 7}, text_changed{false, 8}, graphics{true, 7};
    struct Case {
        const char* name;
        PictureState now;
        bool at_once, redraw_all;
        std::chrono::nanoseconds since_shown;
        PresentTurn want;
    } cases[] = {
        {"nothing changed", text, false, false, 1s, PresentTurn::none},
        {"nothing changed, shown at once all the same", text, true, false, 1ms, PresentTurn::now},
        {"a change within 8 ms waits", text_changed, false, false, 7999us, PresentTurn::later},
        {"a change 8 ms on is shown", text_changed, false, false, 8ms, PresentTurn::now},
        {"a change asked for at once", text_changed, true, false, 1ms, PresentTurn::now},
        {"a switch to graphics within 8 ms", graphics, false, false, 1ms, PresentTurn::now},
        {"all of it again (uncovered, resized)", text, false, true, 1ms, PresentTurn::now},
    };
    // The text state stands for what was last shown; each case compares its own state with it.
    for (const Case& c : cases)
        EXPECT_EQ(pc::present_turn(c.now, text, c.at_once, c.redraw_all, c.since_shown), c.want) << c.name;
}

TEST(WindowTiming, TheWaitEndsAtTheFirstOfItsDeadlineTheNoticeAndAWaitingChange)
{
    // The time is well above zero because these values are unsigned: the passed deadline, now -
    // kMs, must not wrap round to one far in the future.
    constexpr uint64_t now = 1000 * kMs;
    // The budget is the nearest of the ends given: 10, 5 and 4 ms leave 4. A left_ns of -1 means
    // no end, so an overdue notice gives 0 and not a negative number. A deadline less than 2 ms
    // away goes to the clock, unless a change is waiting: then the host waits, for the 1 ms that
    // is left before the deadline and not the change's 6. Leaving out deadline_ns asks for a wait
    // for ever.
    struct Case {
        const char* name;
        WaitAsked asked;
        WaitBudget want;
    } cases[] = {
        {"virtual time passes at once", {.virtual_clock = true, .now_ns = now, .deadline_ns = now + 10 * kMs}, {}},
        {"a wait for ever on virtual time waits for events",
         {.virtual_clock = true, .now_ns = now},
         {.kind = WaitBudget::Kind::host, .left_ns = -1}},
        {"for ever", {.now_ns = now}, {.kind = WaitBudget::Kind::host, .left_ns = -1}},
        {"until the deadline",
         {.now_ns = now, .deadline_ns = now + 10 * kMs},
         {.kind = WaitBudget::Kind::host, .left_ns = 10 * kMs}},
        {"a short wait sleeps on the clock",
         {.now_ns = now, .deadline_ns = now + 2 * kMs - 1},
         {.kind = WaitBudget::Kind::clock}},
        {"a deadline passed", {.now_ns = now, .deadline_ns = now - kMs}, {.kind = WaitBudget::Kind::clock}},
        {"the notice comes down first",
         {.now_ns = now, .deadline_ns = now + 10 * kMs, .notice_in = 3ms},
         {.kind = WaitBudget::Kind::host, .left_ns = 3 * kMs}},
        {"the notice's end, in a wait for ever",
         {.now_ns = now, .notice_in = 5ms},
         {.kind = WaitBudget::Kind::host, .left_ns = 5 * kMs}},
        {"a notice overdue", {.now_ns = now, .notice_in = -1ms}, {.kind = WaitBudget::Kind::host, .left_ns = 0}},
        {"a waiting change is shown in its turn",
         {.now_ns = now, .deadline_ns = now + 10 * kMs, .notice_in = 5ms, .present_in = 4ms},
         {.kind = WaitBudget::Kind::host, .left_ns = 4 * kMs}},
        {"a short wait with a change waiting is no sleep on the clock",
         {.now_ns = now, .deadline_ns = now + kMs, .present_in = 6ms},
         {.kind = WaitBudget::Kind::host, .left_ns = static_cast<int64_t>(kMs)}},
        {"a change waiting, in a wait for ever",
         {.now_ns = now, .present_in = 6ms},
         {.kind = WaitBudget::Kind::host, .left_ns = 6 * kMs}},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::wait_budget(c.asked), c.want) << c.name;
}

}  // namespace
