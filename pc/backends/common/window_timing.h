// When a window shows the machine's picture, and how long it may wait for its events: the
// picture is shown at most every kPresentInterval, a change in between waits for its turn
// (a switch between text and graphics, which a key leads to, is shown at once); a wait ends
// at its deadline, or sooner to take a notice down or show a change that waited.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace pc {

inline constexpr std::chrono::microseconds kPresentInterval{8000};
// Waits shorter than this sleep on the clock alone, to end on time.
inline constexpr std::chrono::nanoseconds kShortWait{2'000'000};

// What the window shows, or would show now: the graphics screen or the text, at a version.
struct PictureState {
    bool graphics = false;
    uint64_t version = UINT64_MAX;
    bool operator==(const PictureState&) const = default;
};

enum class PresentTurn {
    none,   // nothing changed, and nothing asked for it
    later,  // a change, which waits for its turn
    now,
};

// at_once: shown now whatever changed (the first picture, the last); redraw_all: all of it
// is to be drawn again (the window was uncovered, resized, a notice went); since_shown: the
// time since the picture was last shown.
PresentTurn present_turn(const PictureState& now, const PictureState& shown, bool at_once, bool redraw_all,
                         std::chrono::nanoseconds since_shown);

struct WaitAsked {
    bool virtual_clock = false;
    uint64_t now_ns = 0;                                   // machine time
    uint64_t deadline_ns = UINT64_MAX;                     // UINT64_MAX: for ever
    std::optional<std::chrono::nanoseconds> notice_in{};   // till the notice is taken down
    std::optional<std::chrono::nanoseconds> present_in{};  // till a change that waits is shown
};

struct WaitBudget {
    enum class Kind {
        none,   // no wait: virtual time does not pass by waiting
        clock,  // a short wait on the clock alone, until the deadline
        host,   // a wait for the host's events for left_ns
    };
    Kind kind = Kind::none;
    int64_t left_ns = -1;  // -1: no limit
    bool operator==(const WaitBudget&) const = default;
};

WaitBudget wait_budget(const WaitAsked& asked);

}  // namespace pc
