// What a Wayland compositor offers, asked on a short connection of its own before SDL
// starts: SDL's Wayland driver takes for granted that there is a seat and crashes inside
// SDL_Init on a compositor that has none (a headless one), so the window asks first
// whether it can open there. What the outputs say (their scale) comes along, since the
// window's size is counted in their real pixels.
#pragma once

#include <string>
#include <vector>

namespace pc {

struct WaylandOutput {
    int scale = 1;                     // wl_output.scale: the whole scale it asks for
    int pixel_w = 0, pixel_h = 0;      // its current mode, in real pixels
    int logical_w = 0, logical_h = 0;  // the desktop's size of it (xdg_output), 0 when not said
};

struct WaylandDesktop {
    bool connected = false;
    std::string error;  // why there is no connection, or no answer
    // The globals a window needs: a seat for input, shared-memory buffers for its picture,
    // a compositor for its surface and the xdg shell for its place on the desktop.
    bool seat = false, shm = false, compositor = false, wm_base = false;
    // What sharpness at any scale takes.
    bool viewporter = false, fractional_scale = false;
    std::vector<WaylandOutput> outputs;

    // What a window needs and is missing, in words ("no seat (keyboard or pointer)");
    // empty when a window can open.
    std::string missing() const;
    // Real pixels to a unit of the desktop's on the first output: its mode over its desktop
    // size where it says both (1.5 on a desktop scaled by 150 %), else its whole scale.
    double scale() const;
};

// Connects to the compositor named name (as WAYLAND_DISPLAY names it: a socket in
// XDG_RUNTIME_DIR, or a path), lists its globals and its outputs, and disconnects. Waits
// for answers at most timeout_ms in all.
WaylandDesktop probe_wayland(const std::string& name, int timeout_ms = 2000);

}  // namespace pc
