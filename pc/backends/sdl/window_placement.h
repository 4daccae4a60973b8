// Where the window opens and how big: from the settings, else from the window the last run
// left (see window_state.h), else the largest that suits the desktop.
#pragma once

#include <optional>
#include <span>

#include "pc/backends/sdl/window_state.h"
#include "pc/settings/settings.h"
#include "util/rect.h"

namespace pc {

// The first window's inside on a desktop whose usable area is usable_w x usable_h (a title
// bar of up to 64 rows above it): 640n x 480n for the largest n of 2 or more that fits;
// else the largest 4:3 size within 90 % of the desktop each way (at least 640 x 480 when
// that fits, at least 320 x 240).
Rect first_window_size(int usable_w, int usable_h);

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
