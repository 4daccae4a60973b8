/*
 * Replaces both title properties of an X window with the same UTF-8 bytes, then flushes the
 * connection.
 */
#include "pc/backends/sdl/x11_title.h"

#include <X11/Xatom.h>

#include <cstring>

namespace pc {

void set_x11_title(::Display* display, ::Window window, const char* title)
{
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    const int length = static_cast<int>(std::strlen(title));
    XChangeProperty(display, window, XA_WM_NAME, utf8_string, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, window, net_wm_name, utf8_string, 8, PropModeReplace, bytes, length);
    // Xlib only queues the changes; the flush sends them without waiting for a reply.
    XFlush(display);
}

}  // namespace pc
