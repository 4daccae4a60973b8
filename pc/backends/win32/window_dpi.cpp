/*
 * Scales a window's inside for a new DPI, with no state and no system calls.
 */
#include "pc/backends/win32/window_dpi.h"

#include <algorithm>

namespace pc {

Rect inside_after_dpi_change(int width, int height, int old_dpi, int new_dpi, int room_w, int room_h)
{
    if (old_dpi <= 0 || new_dpi <= 0 || width <= 0 || height <= 0) return Rect{0, 0, width, height};
    const int n = width / 640;
    if (n >= 1 && width == 640 * n && height == 480 * n) {
        // Adding half of old_dpi rounds to the nearest multiple: 1280 x 960 from 96 to 144 DPI
        // gives (2 * 144 + 48) / 96 = 3, so 1920 x 1440, or 2 again in a room 1900 wide.
        int scaled = std::max(1, (n * new_dpi + old_dpi / 2) / old_dpi);
        while (scaled > 1 && (640 * scaled > room_w || 480 * scaled > room_h)) --scaled;
        return Rect{0, 0, 640 * scaled, 480 * scaled};
    }
    const long w = static_cast<long>(width) * new_dpi / old_dpi, h = static_cast<long>(height) * new_dpi / old_dpi;
    return Rect{0, 0, static_cast<int>(std::min<long>(w, std::max(room_w, 1))),
                static_cast<int>(std::min<long>(h, std::max(room_h, 1)))};
}

}  // namespace pc
