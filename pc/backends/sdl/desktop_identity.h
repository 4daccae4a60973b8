// What the program is called where the desktop names it: the app id of its Wayland window
// and the class of its X window (both "zapnik", the name of its desktop file, so the dock
// shows the launcher's icon and name), and the name and reason given when it asks the
// desktop to keep the screensaver off ("Zapnik", "Playing"), where SDL's defaults are "My
// SDL application" and "Playing a game". Set before SDL starts; a user's own setting of
// the same variables stays.
#pragma once

#include <X11/Xlib.h>

namespace pc {

inline constexpr const char* kDesktopId = "zapnik";  // desktop/zapnik.desktop
inline constexpr const char* kAppName = "Zapnik";
inline constexpr const char* kInhibitReason = "Playing";

void set_desktop_identity();

// Whether the X server display is Xwayland, whose root window a Wayland desktop never shows.
bool x_server_is_xwayland(::Display* display);

}  // namespace pc
