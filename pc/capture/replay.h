// Playing a recorded run again (ZAPNIK_REPLAY), once the settings have taken what makes the
// run the same from it: typed keys are shut out until play has ended, and play ends at the
// recorded key poll. The replay checks itself against the run: its data files at the start,
// its end of play and its last line at the end.
#pragma once

#include <cstdint>

namespace pc {

struct Machine;

// At the start, with the data folder chosen: each data file that is not the one the run was
// recorded with is named on standard error (the replay goes on); at the end, a replay whose
// play ended otherwise than the run's (at another key poll, or in another way), or that
// printed another last line, says so, and its status is 1. A stop from outside (a signal,
// the window closed) that cut the replay short is no fault of it.
void check_replay(Machine& machine);

// At the start (call 0, after its keys) and at every key poll: once play reaches its
// recorded end, typed keys count again, and play stops there if no key waits.
void follow_replay(Machine& machine, uint64_t call);

}  // namespace pc
