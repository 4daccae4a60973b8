// A wait on the host for input: until a deadline on the machine's clock, or sooner when a
// wake source is ready or a stop is asked for. Each kind of host has its own file of it
// (posix/, windows/).
#pragma once

#include <cstdint>

#include "pc/machine/wake_source.h"

namespace pc {

class Clock;

// Sleeps until clock reaches deadline_ns (UINT64_MAX: no deadline), or sooner when wake
// (not kNoWakeSource) is ready or a stop is asked for. May return early.
void wait_for_input(const Clock& clock, uint64_t deadline_ns, WakeSource wake);

}  // namespace pc
