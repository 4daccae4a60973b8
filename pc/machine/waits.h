// Every wait of the machine, in one place: delay, the wait for a key, the frame pacing at
// the key poll, the BIOS beep, a display's last screen and the hold of the Pause key. While
// waiting, keys are gathered and the display is kept alive.
#pragma once

#include <cstdint>

namespace pc {

struct Machine;

inline constexpr uint64_t kForeverNs = UINT64_MAX;

// delay(ms): a virtual clock moves on at once; a real one sleeps until the due time.
void wait_ms(Machine& m, uint16_t ms);
// Until machine time due_ns: a virtual clock moves on to it at once; a real one sleeps.
void wait_until_ns(Machine& m, uint64_t due_ns);
// getch: waits until a code can be taken, and takes it.
uint8_t wait_for_code(Machine& m);
// kbhit: holds the frame rate, then gathers keys; a key that comes ends the wait early.
void pace_frame(Machine& m);

// The loop under every wait: sleeps in real time until the machine clock reaches
// deadline_ns (kForeverNs: no limit), servicing input and the display meanwhile. Returns
// sooner when the end is asked for, or, with until_key, as soon as a code waits.
void sleep_serviced(Machine& m, uint64_t deadline_ns, bool until_key);

}  // namespace pc
