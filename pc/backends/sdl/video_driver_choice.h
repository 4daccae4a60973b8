// Which of SDL's video drivers the window asks for, decided before SDL starts. SDL 2.26
// tries X11 first, so on a Wayland desktop it would open the window through XWayland,
// where a scaled desktop blurs the picture; and its Wayland driver crashes inside SDL_Init
// on a compositor without a seat, so a compositor is asked first what it offers.
#pragma once

#include <functional>
#include <string>

#include "pc/backends/sdl/wayland_probe.h"

namespace pc {

// The environment's say, each empty when unset.
struct DesktopEnvironment {
    std::string wayland_display;  // WAYLAND_DISPLAY
    std::string x_display;        // DISPLAY
    std::string asked_driver;     // SDL_VIDEODRIVER: one driver, or several joined by commas
    bool x_window_given = false;  // a screensaver manager's X window (or the root) is to be drawn on
};

struct VideoDriverChoice {
    std::string driver;     // the driver to ask SDL for ("wayland", "x11", or what was asked)
    std::string note;       // one line for standard error: why the driver is not the first choice
    std::string no_window;  // why no window can open at all (then driver is empty)
};

// The driver for env; probe asks the compositor that WAYLAND_DISPLAY names, called only
// when Wayland is a candidate. Wayland first where it is there and usable, else X11 with a
// note; a driver asked for by name is taken as asked, except a Wayland that SDL would
// crash on. An X window to draw on always needs X11.
VideoDriverChoice choose_video_driver(const DesktopEnvironment& env,
                                      const std::function<WaylandDesktop(const std::string&)>& probe);

// The environment of this process.
DesktopEnvironment desktop_environment(bool x_window_given);

}  // namespace pc
