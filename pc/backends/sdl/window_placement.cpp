#include "pc/backends/sdl/window_placement.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int kGripWidth = 64, kGripHeight = 32;  // enough of a title bar to drag it by
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;

Rect intersection(const Rect& a, const Rect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool reachable_on_some_screen(const Rect& r, std::span<const Rect> screens)
{
    const Rect top{r.x, r.y, r.w, std::min(r.h, kGripHeight)};
    for (const Rect& screen : screens) {
        const Rect seen = intersection(top, screen);
        if (seen.w >= std::min(r.w, kGripWidth) && seen.h >= top.h && !seen.empty()) return true;
    }
    return false;
}

WindowPlacement place_window(const Settings& settings, const std::optional<WindowState>& remembered,
                             const std::optional<Rect>& usable, std::span<const Rect> screens)
{
    WindowPlacement p;
    p.fullscreen = settings.window_asked.fullscreen || !remembered ? settings.fullscreen : remembered->fullscreen;
    if (remembered && !settings.window_asked.scale) {
        p.window = remembered->window;
        if (usable) p.window.w = std::min(p.window.w, usable->w), p.window.h = std::min(p.window.h, usable->h);
        p.window.w = std::max(p.window.w, kMinimumWidth);
        p.window.h = std::max(p.window.h, kMinimumHeight);
    } else if (settings.scale != 0) {
        p.window = Rect{0, 0, 640 * static_cast<int>(settings.scale), 480 * static_cast<int>(settings.scale)};
    } else {
        p.window = usable ? first_window_size(usable->w, usable->h) : Rect{0, 0, 640, 480};
    }
    if (remembered) {
        const Rect at{remembered->window.x, remembered->window.y, p.window.w, p.window.h};
        if (reachable_on_some_screen(at, screens)) p.window.x = at.x, p.window.y = at.y, p.placed = true;
    }
    return p;
}

}  // namespace pc
