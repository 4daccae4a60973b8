// The settings of one run, decided in one place for every main: each setting as the
// command line, the environment and the settings file give it, then what the run makes of
// them: a screensaver's silence and its manager's window, what a recorded run being
// replayed decides, and a back end that can show the run one way only.
#pragma once

#include <optional>

#include "pc/settings/command_line.h"

namespace pc {

// With display, the back end shows every run that way (the web page is always its window).
CommandLine decide_settings(int argc, const char* const* argv, const Lookup& environment,
                            std::optional<DisplayKind> display = std::nullopt);

}  // namespace pc
