// The window remembered from one run to the next (pc/backends/sdl/window_state.h): where the
// window opens and how big, from the settings and the last run's window on the screens SDL
// sees now; what the window is while this run lasts; and the state kept when it ends.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "pc/backends/sdl/window_placement.h"

namespace pc {

class WindowMemory {
public:
    // Reads the state the last run left at path (window_state_path); an empty path: none,
    // and none is kept.
    explicit WindowMemory(std::string path);

    // Where and how the window opens with these settings, on the desktop as it is now;
    // SDL's video must be on. Sizes are counted in the screen's real pixels (the scale
    // setting's 640n x 480n among them), of which a unit of SDL's has scale each way: what
    // SDL is asked for is divided by it.
    WindowPlacement placement(const Settings& settings, double scale = 1);
    // No run has left a state yet, where one would be kept.
    bool first_run() const { return first_run_; }

    // The window has opened so; full screen, its place in a window is where it would go.
    void opened(SDL_Window* window, const WindowPlacement& placement);
    // The window as it is now, unless it is full screen (its place in a window stays). A
    // Wayland window's place is never known: the last one known stays.
    void follow(SDL_Window* window);
    // Keeps the window as it is, its picture's 4:3 size moved onto the desktop, for the
    // next run; a failure is said on standard error.
    void keep(SDL_Window* window) const;

private:
    std::string path_;
    std::optional<WindowState> last_;
    bool first_run_ = false;
    std::vector<Rect> work_areas_;  // the screens' usable areas, the first screen's first
    WindowState now_;
    bool seen_ = false;
};

}  // namespace pc
