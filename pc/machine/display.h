// The narrow interface behind which every display back end lives (headless, window, ...).
// The machine calls it from its waits only: delay, getch and the frame pacing at kbhit.
#pragma once

#include <cstdint>

#include "pc/machine/wake_source.h"

namespace pc {

struct Machine;

// How late a display's waits may end unless it says otherwise (see Display::wake_slack_ns).
inline constexpr uint64_t kDefaultWakeSlackNs = 2'000'000;

class Display {
public:
    virtual ~Display() = default;

    // Handles pending events (typed keys go into machine.keys) and shows the machine's
    // current picture if it changed since the last call.
    virtual void pump(Machine& machine) = 0;
    // Sleeps until the machine clock reaches deadline_ns, or sooner when one of the
    // display's events or wake (unless kNoWakeSource) is ready. May return early at any time.
    virtual void idle_until(Machine& machine, uint64_t deadline_ns, WakeSource wake) = 0;
    // True when keys can be typed into this display, so a wait for a key can end.
    virtual bool delivers_keys() const = 0;
    // How late this display's waits may end: a call this soon after a delay's due time still
    // counts as made at that time, so the speaker's transitions land where the program meant.
    virtual uint64_t wake_slack_ns() const { return kDefaultWakeSlackNs; }
    // The program is about to end with this status; the display's last word.
    virtual void program_ending(Machine& /*machine*/, int /*status*/) {}
};

}  // namespace pc
