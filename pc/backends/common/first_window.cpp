#include "pc/backends/common/first_window.h"

#include <algorithm>

namespace pc {
Rect four_by_three_within(int w, int h)
{
    const int k = std::max(0, std::min(w / 4, h / 3));
    return Rect{0, 0, 4 * k, 3 * k};
}

Rect smallest_window(int usable_w, int usable_h)
{
    if (usable_w >= kSmallestWindow.w && usable_h >= kSmallestWindow.h) return kSmallestWindow;
    return four_by_three_within(usable_w, usable_h);
}

Rect first_window_size(int usable_w, int usable_h, int title_bar)
{
    const int n = std::min(usable_w / 640, (usable_h - title_bar) / 480);
    if (n >= 2) return Rect{0, 0, 640 * n, 480 * n};
    // 90 % of each side, as a width in steps of 4 so that the height is 3/4 of it exactly.
    const long wide = std::min(static_cast<long>(usable_w) * 9 / 10, static_cast<long>(usable_h) * 9 * 4 / (10 * 3));
    int w = static_cast<int>(wide / 4 * 4);
    if (n >= 1) w = std::max(w, 640);
    w = std::max(w, smallest_window(usable_w, usable_h).w);
    return Rect{0, 0, w, w * 3 / 4};
}

}  // namespace pc
