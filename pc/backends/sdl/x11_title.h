// A window's title on X, in UTF-8 whatever the C locale is. SDL converts a title through
// the locale, which stays "C" unless the program sets another (it does so only for a
// terminal): a title that is not ASCII then reaches WM_NAME as Latin-1 and never reaches
// _NET_WM_NAME, the name window managers show.
#pragma once

#include <X11/Xlib.h>

namespace pc {

// Puts title (UTF-8) into both WM_NAME and _NET_WM_NAME of window as UTF8_STRING.
void set_x11_title(::Display* display, ::Window window, const char* title);

}  // namespace pc
