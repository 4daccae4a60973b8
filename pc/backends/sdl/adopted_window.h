// Drawing on an X window that another program made and owns (a screensaver manager's), or
// on the root window: SDL draws on it at its size, as it is resized, and leaves its name,
// size and life alone.
#pragma once

#include <SDL.h>

#include <string>

#include "pc/settings/manager_window.h"

namespace pc {

// SDL's window over the given X window; null, with the reason in error, when there is no
// such window on the display or it cannot be drawn on. SDL's video must be on X11. From then
// on, X's errors about that window are not fatal: its manager may destroy it at any time.
SDL_Window* adopt_manager_window(const ManagerWindow& given, std::string& error);

// Whether the event says that the adopted window was destroyed: its manager is done with it.
bool manager_window_destroyed(const SDL_Event& event);

}  // namespace pc
