// The machine's life: switched on from the settings before the program's entry runs,
// switched off on every way out, and the end of the process.
#pragma once

#include <memory>
#include <string>

#include "pc/machine/display.h"
#include "pc/settings/settings.h"

namespace pc {

struct Machine;

// Opens a window display, or gives null and says why (no desktop, no SDL...).
using WindowFactory = std::unique_ptr<Display> (*)(Machine& machine, std::string& why);

// Wires the recordings the settings ask for (read_command_line checked them) and switches
// the devices on. A recording that cannot be made says why and exits 2. Without a window
// factory, or when it fails, the machine runs headless.
void start_machine(const Settings& settings, WindowFactory open_window = nullptr);
// Silences the speaker, restores the terminal, runs the shutdown hooks. Safe to call twice.
void stop_machine();

// Stops the machine and ends the process: with status, or, when a signal asked for the
// end, by that signal as usual.
[[noreturn]] void end_process(int status);
// The program ends with status: the display has its last word, then the process ends.
[[noreturn]] void exit_program(Machine& machine, int status);

}  // namespace pc
