/*
 * Both functions work only from their arguments and keep no state, so the caller supplies the
 * times and the picture last shown.
 */
#include "pc/backends/common/window_timing.h"

#include <algorithm>

namespace pc {

PresentTurn present_turn(const PictureState& now, const PictureState& shown, bool at_once, bool redraw_all,
                         std::chrono::nanoseconds since_shown)
{
    if (!at_once && !redraw_all && now == shown) return PresentTurn::none;
    // A new version 3 ms after the last picture waits for its turn, but a change of the graphics
    // flag goes through at once.
    if (!at_once && !redraw_all && now.graphics == shown.graphics && since_shown < kPresentInterval)
        return PresentTurn::later;
    return PresentTurn::now;
}

WaitBudget wait_budget(const WaitAsked& asked)
{
    const bool forever = asked.deadline_ns == UINT64_MAX;
    if (asked.virtual_clock && !forever) return {};
    int64_t left_ns = -1;
    if (!forever)
        left_ns = asked.deadline_ns > asked.now_ns ? static_cast<int64_t>(asked.deadline_ns - asked.now_ns) : 0;
    const auto sooner = [&left_ns](std::optional<std::chrono::nanoseconds> in) {
        if (!in) return;
        const int64_t at = std::max<int64_t>(0, in->count());
        // Here -1 means no limit, so any bound replaces it: 20 ms left and a notice due in 5 ms
        // give 5 ms, and an overdue one gives 0.
        if (left_ns < 0 || at < left_ns) left_ns = at;
    };
    sooner(asked.notice_in);
    sooner(asked.present_in);
    // A short wait sleeps on the clock alone, to end on time, unless a change waits to be shown.
    if (!asked.present_in && !forever && left_ns < kShortWait.count()) return {.kind = WaitBudget::Kind::clock};
    return {.kind = WaitBudget::Kind::host, .left_ns = left_ns};
}

}  // namespace pc
