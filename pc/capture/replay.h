// Playing a recorded run again (ZAPNIK_REPLAY), once the settings have taken what makes the
// run the same from it: typed keys are shut out until play has ended, and play ends at the
// recorded key poll.
#pragma once

#include <cstdint>


namespace pc {

struct Machine;

// At the start (call 0, after its keys) and at every key poll: once play reaches its
// recorded end, typed keys count again, and play stops there if no key waits.
void follow_replay(Machine& machine, uint64_t call);

}  // namespace pc
