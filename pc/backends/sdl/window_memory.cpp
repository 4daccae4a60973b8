#include "pc/backends/sdl/window_memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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

namespace {

// Wayland clients neither know nor choose where their windows are.
bool places_known() { return std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0; }

Rect scaled(const SDL_Rect& r, double scale)
{
    const auto s = [&](int v) { return static_cast<int>(std::lround(v * scale)); };
    return Rect{s(r.x), s(r.y), s(r.w), s(r.h)};
}

}  // namespace

WindowPlacement WindowMemory::placement(const Settings& settings, double scale)
{
    // Read once, while the desktop is surely there: the state is kept at the end, when it
    // may have gone, and asking for its areas then would talk to a lost display.
    work_areas_.clear();
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect u{};
        if (SDL_GetDisplayUsableBounds(i, &u) == 0 || SDL_GetDisplayBounds(i, &u) == 0)
            work_areas_.push_back(Rect{u.x, u.y, u.w, u.h});
    }
    std::vector<Rect> areas;
    for (const Rect& a : work_areas_) areas.push_back(scaled(SDL_Rect{a.x, a.y, a.w, a.h}, scale));
    std::optional<WindowState> last = last_;
    if (last) last->window = scaled(SDL_Rect{last->window.x, last->window.y, last->window.w, last->window.h}, scale);
    WindowPlacement p = place_window(settings, last, areas);
    const auto units = [&](int v) { return static_cast<int>(std::lround(v / scale)); };
    p.window = Rect{units(p.window.x), units(p.window.y), units(p.window.w), units(p.window.h)};
    if (!places_known()) p.placed = false;
    return p;
}

void WindowMemory::opened(SDL_Window* window, const WindowPlacement& placement)
{
    now_.window = placement.window;
    if (!places_known() && last_) {
        now_.window.x = last_->window.x;
        now_.window.y = last_->window.y;
    } else if (!placement.placed && !work_areas_.empty()) {
        const Rect& u = work_areas_.front();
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
    SDL_GetWindowSize(window, &r.w, &r.h);
    if (places_known()) {
        SDL_GetWindowPosition(window, &r.x, &r.y);
        r.x -= left;
        r.y -= top;
    }
    seen_ = true;
}

void WindowMemory::keep(SDL_Window* window) const
{
    if (path_.empty() || window == nullptr || !seen_) return;
    WindowState state = now_;
    state.window = window_to_keep(now_.window, work_areas_);
    // A Wayland window's place is unknown: the last one known is kept as it was.
    if (!places_known()) state.window.x = now_.window.x, state.window.y = now_.window.y;
    state.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    std::string error;
    if (!write_window_state(path_, state, error))
        std::fprintf(stderr, "zapnik: the window is not remembered: %s\n", error.c_str());
}

}  // namespace pc
