// The runtime's start-up code, shared by every back end's main: the machine started for
// the run's settings, then the program's entry called with its command line.
#pragma once

#include "pc/machine/start.h"
#include "pc/settings/command_line.h"

namespace pc {

// Prepares the machine for the run that command decided, wires the recordings it asks for
// (one that cannot be made is a bad setting: said, status 2) and switches the machine on.
StartOutcome start_run(const CommandLine& command, WindowFactory open_window);

// Calls the program's entry with the program's name and arguments; what it returns is the
// exit status.
[[noreturn]] void run_program(const CommandLine& command);

}  // namespace pc
