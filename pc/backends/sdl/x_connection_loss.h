// Losing the X display: the server dies, another client destroys the window or kills this
// client's connection, or memory runs out under Xlib. Xlib's defaults end the process there
// and then (the terminal left raw, the outputs unwritten). Instead, while the window opens,
// the program ends as it does when no window can open, or when memory runs out; once the
// window is up the loss is noted, the connection goes quiet, and the window display ends
// play as when the window is closed.
#pragma once

#include <X11/Xlib.h>

namespace pc {

// Before the window opens (and SDL's connection with it).
void watch_x_errors();

// Once the window is up: watches dpy (SDL's connection) and window from now on; window 0:
// none, for one that is another program's to destroy (a screensaver manager's).
void watch_x_connection(::Display* dpy, Window window);

// What was lost, or null while all is well: "the connection to the X server broke", "the
// window was destroyed", "memory ran out".
const char* x_display_lost();

}  // namespace pc
