// Every wait of the machine, in one place: delay, the wait for a key, and the frame pacing
// at the key poll. While waiting, keys are gathered and the display is kept alive.
#pragma once

#include <cstdint>

namespace pc {

struct Machine;

// Machine time at which the program's current call happens. Right after a delay this is the
// delay's due time, so speaker transitions land exactly where the program meant them.
uint64_t timeline_ns(Machine& m);

// delay(ms): a virtual clock moves on at once; a real one sleeps until the due time.
void wait_ms(Machine& m, uint16_t ms);
// getch: waits until a code can be taken, and takes it.
uint8_t wait_for_code(Machine& m);
// kbhit: holds the frame rate, then gathers keys; a key that comes ends the wait early.
void pace_frame(Machine& m);

}  // namespace pc
