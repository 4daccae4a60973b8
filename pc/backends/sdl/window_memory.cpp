/*
 * Carries the window's rectangle from one run to the next: the constructor reads the saved state,
 * placement() hands it to place_window with the present screens, and keep() writes the new one. In
 * between, opened() seeds now_ and follow() refreshes it while the window is not full screen.
 * keep() writes nothing until one of them has set seen_.
 */
#include "pc/backends/sdl/window_memory.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace pc {

WindowMemory::WindowMemory(std::string path) : path_(std::move(path))
{
    if (path_.empty()) return;
    last_ = read_window_state(path_);
    std::error_code ec;
    // A check that fails sets ec and does not count as a first run.
    first_run_ = !std::filesystem::exists(path_, ec) && !ec;
}

WindowPlacement WindowMemory::placement(const Settings& settings) const
{
    std::vector<Rect> screens;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) == 0) screens.push_back(Rect{b.x, b.y, b.w, b.h});
    }
    std::optional<Rect> usable;
    if (SDL_Rect u{}; SDL_GetDisplayUsableBounds(0, &u) == 0) usable = Rect{u.x, u.y, u.w, u.h};
    return place_window(settings, last_, usable, screens);
}

void WindowMemory::opened(SDL_Window* window, const WindowPlacement& placement)
{
    now_.window = placement.window;
    // With no place chosen, the window is centred in display 0's usable area: 1280 wide in 1920
    // from x 0 gives x 320.
    if (SDL_Rect u{}; !placement.placed && SDL_GetDisplayUsableBounds(0, &u) == 0) {
        now_.window.x = u.x + (u.w - now_.window.w) / 2;
        now_.window.y = u.y + (u.h - now_.window.h) / 2;
    }
    seen_ = true;
    follow(window);
}

void WindowMemory::follow(SDL_Window* window)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
    // The frame's corner: a window manager puts the frame where the window is asked to be.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    Rect& r = now_.window;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    r.x -= left;
    r.y -= top;
    seen_ = true;
}

void WindowMemory::keep(SDL_Window* window) const
{
    if (path_.empty() || window == nullptr || !seen_) return;
    WindowState state = now_;
    // The mode is read only now; the rectangle stays the last windowed one.
    state.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    std::string error;
    if (!write_window_state(path_, state, error))
        std::fprintf(stderr, "zapnik: the window is not remembered: %s\n", error.c_str());
}

}  // namespace pc
