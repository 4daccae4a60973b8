// How big the first window is on the monitor it opens on, the one rule of the window (SDL)
// and the Windows window: whole multiples of 640 x 480 where two or more fit, else 4:3
// within 90 % of the room.
#pragma once

#include "util/rect.h"

namespace pc {

// Room left above the usable area for a window manager's title bar, where the program
// cannot measure it (X11, Wayland).
inline constexpr int kTitleBarRoom = 64;

// The largest size of the picture's shape, 4:3 in whole pixels (4k x 3k), within w x h.
Rect four_by_three_within(int w, int h);

// The smallest window where the desktop is large enough, or where it says nothing of its size.
inline constexpr Rect kSmallestWindow{0, 0, 320, 240};

// The smallest window on a desktop whose usable area is usable_w x usable_h: 320 x 240, or
// the largest 4:3 that fits the area where that is smaller.
Rect smallest_window(int usable_w, int usable_h);

// The first window's inside on a desktop whose usable area is usable_w x usable_h, with
// title_bar rows of it kept for a title bar above the window: 640n x 480n for the largest n
// of 2 or more that fits; else the largest 4:3 size within 90 % of the area each way (at
// least 640 x 480 when that fits, at least the smallest window). A host that knows its
// frame exactly (Windows) gives the room inside it, and no title bar.
Rect first_window_size(int usable_w, int usable_h, int title_bar = kTitleBarRoom);

}  // namespace pc
