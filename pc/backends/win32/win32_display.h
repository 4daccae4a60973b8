// The machine's screen, keyboard and speaker on Windows: one window that shows the text
// screen or the graphics mode, whichever is on (as the screensaver, one window over every
// monitor with a picture of the one run in each), and waveOut for the speaker.
#pragma once

#include <memory>
#include <string>

#include "pc/machine/display.h"

namespace pc {

struct Machine;

// Opens the window (and the sound device, unless the settings say no); null, with the
// reason in error, when no window can be opened.
std::unique_ptr<Display> open_win32_display(Machine& machine, std::string& error);

}  // namespace pc
