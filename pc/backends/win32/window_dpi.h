// The Windows window's inside when it moves to a monitor of another DPI: as large to the eye
// as before, and a whole multiple of 640 x 480 when it was one. Kept free of <windows.h>, so
// that it is tested on every host.
#pragma once

#include "util/rect.h"

namespace pc {

// The inside of a width x height window that moved from a monitor of old_dpi to one of
// new_dpi, with room_w x room_h inside the frame there: the size scaled by new_dpi / old_dpi;
// for a whole multiple of 640 x 480, the nearest whole multiple to that (at least 1) that
// fits the room; else as scaled, no larger than the room.
Rect inside_after_dpi_change(int width, int height, int old_dpi, int new_dpi, int room_w, int room_h);

}  // namespace pc
