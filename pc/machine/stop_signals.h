// The host's ways of asking the program to stop (POSIX signals, Windows' console events),
// caught so that play ends as if by a key, and the end of a process that one of them ended.
// Each kind of host has its own file of them (posix/, windows/).
#pragma once

#include "pc/machine/wake_source.h"

namespace pc {

// Catches every way the host has of ending the process: a stop request ends play as a key
// does and the program ends cleanly; a crash puts the terminal back and dies as usual; a
// divide error ends the program as the runtime's handler does. Where the host has job
// control, a stop from the terminal (Ctrl+Z) hands the terminal back as it was until the
// program goes on.
void catch_ending_signals();

// What a wait wakes on when a stop is asked for, or kNoWakeSource when a stop cuts every wait
// short by itself (a POSIX signal does).
WakeSource stop_wake_source();

// Ends the stopped process as the stop request sig would have ended it; returns when that
// does not end it.
void end_by_signal(int sig);

}  // namespace pc
