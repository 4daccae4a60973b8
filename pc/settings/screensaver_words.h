// The words a screensaver manager starts a screensaver with: "-root" (draw on the root
// window, or on the one in XSCREENSAVER_WINDOW), "-window-id ID" (draw on that window),
// each also with two dashes, and "--window-id=ID".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pc/settings/manager_window.h"
#include "pc/settings/settings.h"

namespace pc {

// How many of the words from args[0] (count of them) make one window word that is an
// option ("--root", "--window-id ID", "--window-id=ID"): 0 when args[0] is none, 2 for an
// id given as the next word. The one-dash words end the options, as any other word does.
std::size_t window_word_length(const char* const* args, std::size_t count);

// With the screensaver on: takes the window words (those met among the options, and those
// among program_args after its first, where a manager may have put them after the game's
// own; program_args is null when "--" gave all of them to the game) and XSCREENSAVER_WINDOW,
// and says which window to draw on. An id wins over XSCREENSAVER_WINDOW, which wins over
// the root window. False, with the reason in error, for a bad id, a window word without the screensaver, or
// a setting that does not go with it.
bool choose_manager_window(const Settings& settings, const std::vector<std::string>& option_words,
                           std::vector<std::string>* program_args, const Lookup& environment, ManagerWindow& window,
                           std::string& error);

}  // namespace pc
