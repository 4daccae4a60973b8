/*
 * Works out window rectangles by arithmetic alone, with no state held between calls. place_window
 * settles full screen and the smallest size, then the size, and last the place, since whether a
 * place fits depends on the size chosen. window_to_keep shrinks before it moves, for the same
 * reason. The rectangles and areas given to one call must share one unit.
 */
#include "pc/backends/sdl/window_placement.h"

#include <algorithm>

namespace pc {
namespace {

bool fits_size(const Rect& size, const Rect& area) { return size.w <= area.w && size.h <= area.h; }

bool at_least(const Rect& size, const Rect& smallest) { return size.w >= smallest.w && size.h >= smallest.h; }

}  // namespace

bool fits_some_area(const Rect& r, std::span<const Rect> areas)
{
    // An empty rectangle fits nowhere, and with no areas nothing fits.
    return std::any_of(areas.begin(), areas.end(), [&](const Rect& a) { return !r.empty() && contains(a, r); });
}

WindowPlacement place_window(const Settings& settings, const std::optional<WindowState>& remembered,
                             std::span<const Rect> work_areas)
{
    WindowPlacement p;
    p.fullscreen = settings.window_asked.fullscreen || !remembered ? settings.fullscreen : remembered->fullscreen;
    const Rect* first = work_areas.empty() ? nullptr : &work_areas.front();
    const Rect first_run = first != nullptr ? first_window_size(first->w, first->h) : Rect{0, 0, 640, 480};
    p.smallest = first != nullptr ? smallest_window(first->w, first->h) : kSmallestWindow;
    // A place from the last run counts only where its window is the one that opens now.
    bool keeps_place = remembered.has_value();
    if (remembered && !settings.window_asked.scale) {
        const Rect& last = remembered->window;
        const Rect size = four_by_three_within(last.w, last.h);
        const Rect at{last.x, last.y, size.w, size.h};
        // The size may pass on the first area alone; the place is tested again below, and failing
        // there leaves placed false.
        if (at_least(size, p.smallest) &&
            (fits_some_area(at, work_areas) || (first != nullptr && fits_size(size, *first)))) {
            p.window = size;
        } else {  // made on another desktop, or no window at all: as on the first run
            p.window = first_run;
            keeps_place = false;
        }
    } else if (settings.scale != 0) {
        p.window = Rect{0, 0, 640 * static_cast<int>(settings.scale), 480 * static_cast<int>(settings.scale)};
    } else {
        p.window = first_run;
    }
    // Also reached when a scale was asked for: the old corner is then tried with the new size.
    if (keeps_place) {
        const Rect at{remembered->window.x, remembered->window.y, p.window.w, p.window.h};
        if (fits_some_area(at, work_areas)) p.window.x = at.x, p.window.y = at.y, p.placed = true;
    }
    return p;
}

Rect window_to_keep(const Rect& window, std::span<const Rect> work_areas)
{
    Rect kept = four_by_three_within(window.w, window.h);
    kept.x = window.x, kept.y = window.y;
    const Rect* area = nullptr;
    // Starts below zero so that an overlap of 0 still picks an area; on a tie the earlier one
    // stays.
    long most = -1;
    for (const Rect& a : work_areas)
        if (const long seen = intersection(window, a).area(); seen > most) area = &a, most = seen;
    if (area == nullptr) {
        kept.x = std::max(kept.x, 0), kept.y = std::max(kept.y, 0);
        return kept;
    }
    if (!fits_size(kept, *area)) {
        const Rect inside = four_by_three_within(area->w, area->h);
        kept.w = inside.w, kept.h = inside.h;
    }
    // The shrinking above keeps clamp's upper bound from falling below its lower. On an area 1920
    // wide at 0, a window 1280 wide at 900 moves to 640.
    kept.x = std::clamp(kept.x, area->x, area->x + area->w - kept.w);
    kept.y = std::clamp(kept.y, area->y, area->y + area->h - kept.h);
    kept.x = std::max(kept.x, 0), kept.y = std::max(kept.y, 0);
    return kept;
}

}  // namespace pc
