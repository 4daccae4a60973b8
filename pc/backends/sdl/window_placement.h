// Where the window opens and how big: from the settings, else from the window the last run
// left (see window_state.h), else the largest that suits the desktop.
#pragma once

#include <optional>
#include <span>

#include "pc/backends/common/first_window.h"
#include "pc/backends/sdl/window_state.h"
#include "pc/settings/settings.h"
#include "util/rect.h"

namespace pc {

// Whether a window's frame at r can be taken hold of: a piece of its top at least 64 x 32
// (or all of it, when smaller) is inside one of the screens.
bool reachable_on_some_screen(const Rect& r, std::span<const Rect> screens);

struct WindowPlacement {
    Rect window;          // its inside's size, and where its frame goes when placed
    bool placed = false;  // false: centred on the first screen
    bool fullscreen = false;
};

// The settings' scale and fullscreen when this run asks for them (settings.window_asked),
// else the remembered window's, else the settings'; its place only when it can be reached
// on one of screens. usable: the first screen's usable area, when known.
WindowPlacement place_window(const Settings& settings, const std::optional<WindowState>& remembered,
                             const std::optional<Rect>& usable, std::span<const Rect> screens);

}  // namespace pc
