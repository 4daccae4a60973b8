// Playing a recorded run again (ZAPNIK_REPLAY). The recording decides what makes the run the
// same: the clock's reading, the adapter, the game's arguments and the keys; typed keys are
// shut out until play has ended, and play ends at the recorded key poll.
#pragma once

#include <cstdint>

#include "pc/settings/command_line.h"

namespace pc {

struct Machine;

// Reads the run that ZAPNIK_REPLAY names into command's settings and arguments. A file that
// cannot be read or is not a run, and options that would make the run another (--adapter,
// --time, --keys, the game's arguments), turn command into a refusal. With the virtual
// clock, and no display asked for, the replay is headless.
void load_replay(CommandLine& command, const Lookup& environment);

// At the start (call 0, after its keys) and at every key poll: once play reaches its
// recorded end, typed keys count again, and play stops there if no key waits.
void follow_replay(Machine& machine, uint64_t call);

}  // namespace pc
