// How the machine starts, from the run's settings, before the program's entry runs: first
// prepared (what the settings load), then, once the recordings are wired, switched on (the
// signals, the terminal, the display).
#pragma once

#include <memory>
#include <string>

#include "pc/machine/display.h"
#include "pc/settings/settings.h"

namespace pc {

struct Machine;

// Opens a window display, or gives null and says why in error (no desktop, no SDL...).
using WindowFactory = std::unique_ptr<Display> (*)(Machine& machine, std::string& error);

// Takes the settings: the clock, the key script, the data folder, the adapter installed.
void prepare_machine(Machine& machine, const Settings& settings);

// What switching on came to.
enum class StartOutcome {
    as_set,     // the display the settings ask for
    no_window,  // no window could open: the run goes on headless, with no display adapter,
                // so graphics do not start (said on standard error)
};

// Switches the devices on: the stop and crash signals, standard input (but for a
// screensaver, which no key ends), standard error, the display. A screensaver's window
// that cannot be drawn on is a bad argument, and ends the program with status 2.
StartOutcome switch_on_machine(Machine& machine, WindowFactory open_window = nullptr);

}  // namespace pc
