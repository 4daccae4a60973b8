// Where the window opens and how big: from the settings, else from the window the last run
// left (see window_state.h) where it fits the desktop, else the largest that suits the
// desktop; and the window kept at the end, which fits the desktop it was on.
#pragma once

#include <optional>
#include <span>

#include "pc/backends/common/first_window.h"
#include "pc/backends/sdl/window_state.h"
#include "pc/settings/settings.h"
#include "util/rect.h"

namespace pc {

// Whether a window whose frame's corner is at r's and whose inside is r's size lies whole
// inside one of the areas.
bool fits_some_area(const Rect& r, std::span<const Rect> areas);

struct WindowPlacement {
    Rect window;          // its inside's size, and where its frame goes when placed
    bool placed = false;  // false: centred on the first screen
    bool fullscreen = false;
    Rect smallest;  // the smallest the window may be made: its size
};

// The settings' scale and fullscreen when this run asks for them (settings.window_asked),
// else the remembered window's, else the settings'. The remembered size (as 4:3) only
// where it fits, and its place only where the whole window fits, one of work_areas: the
// usable areas of the screens, the first screen's first; otherwise the first run's size,
// centred on the first screen.
WindowPlacement place_window(const Settings& settings, const std::optional<WindowState>& remembered,
                             std::span<const Rect> work_areas);

// The window to keep of one left at window (its frame's corner, its inside's size): the
// picture's 4:3 size within it, no bigger than the work area it stands on most, moved into
// that area where it stands out; never a negative place.
Rect window_to_keep(const Rect& window, std::span<const Rect> work_areas);

}  // namespace pc
