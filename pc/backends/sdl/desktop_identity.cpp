#include "pc/backends/sdl/desktop_identity.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

namespace pc {

void set_desktop_identity()
{
    // SDL reads these two from the environment when it makes the window.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, kInhibitReason);
}

bool x_server_is_xwayland(::Display* display)
{
    int opcode = 0, event = 0, error = 0;
    // Xwayland 23 and later say so; the earlier ones name their outputs XWAYLAND0 and on.
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
    if (!XQueryExtension(display, "RANDR", &opcode, &event, &error)) return false;
    XRRScreenResources* screens = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (screens == nullptr) return false;
    bool xwayland = false;
    for (int i = 0; i < screens->noutput && !xwayland; ++i)
        if (XRROutputInfo* o = XRRGetOutputInfo(display, screens, screens->outputs[i])) {
            xwayland = std::strncmp(o->name, "XWAYLAND", 8) == 0;
            XRRFreeOutputInfo(o);
        }
    XRRFreeScreenResources(screens);
    return xwayland;
}

}  // namespace pc
