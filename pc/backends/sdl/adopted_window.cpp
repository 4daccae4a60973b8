#include "pc/backends/sdl/adopted_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pc/backends/sdl/desktop_identity.h"

namespace pc {
namespace {

// Set by the error handler while a window is looked up: an unknown id is an X error, which
// by default ends the process.
bool x_error_seen = false;

int note_x_error(::Display*, XErrorEvent*)
{
    x_error_seen = true;
    return 0;
}

std::string hex(unsigned long id)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Whether window is one that can be drawn on, looked up on a connection of its own so that
// an error there leaves SDL's alone.
bool usable_window(::Display* dpy, Window window, std::string& error)
{
    x_error_seen = false;
    const auto previous = XSetErrorHandler(note_x_error);
    XWindowAttributes a{};
    const Status found = XGetWindowAttributes(dpy, window, &a);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    const std::string where = std::string(" on DISPLAY=") + DisplayString(dpy);
    if (found == 0 || x_error_seen) return error = "there is no window " + hex(window) + where, false;
    if (a.c_class == InputOnly)
        return error = "window " + hex(window) + where + " cannot be drawn on (input only)", false;
    return true;
}

// The adopted window, and the error handler that was there before ours.
Window adopted_window = 0;
XErrorHandler earlier_handler = nullptr;

// Drawing on the adopted window after its manager destroyed it fails, harmlessly; any other
// error is handled as before.
int forgive_adopted_window_errors(::Display* dpy, XErrorEvent* e)
{
    if (e->resourceid == adopted_window) return 0;
    return earlier_handler != nullptr ? earlier_handler(dpy, e) : 0;
}

}  // namespace

SDL_Window* adopt_manager_window(const ManagerWindow& given, std::string& error)
{
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        error =
            std::string("drawing on a given window needs X11, not SDL's ") + SDL_GetCurrentVideoDriver() + " driver";
        return nullptr;
    }
    ::Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        error = "cannot connect to the X display";
        return nullptr;
    }
    // Xwayland's root is drawn on nowhere: a Wayland desktop shows only its windows.
    if (given.kind == ManagerWindow::Kind::root && x_server_is_xwayland(dpy)) {
        XCloseDisplay(dpy);
        error =
            "a Wayland desktop has no root window to draw on (zapnik --screensaver alone plays in a full-screen "
            "window)";
        return nullptr;
    }
    const Window window = given.kind == ManagerWindow::Kind::root ? DefaultRootWindow(dpy) : Window{given.id};
    const bool usable = usable_window(dpy, window, error);
    XCloseDisplay(dpy);
    if (!usable) return nullptr;

    SDL_Window* adopted = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(window)));
    if (adopted == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL selects no events on a window it did not make; without these it would miss the
    // window's new sizes and the times its picture must be drawn again.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(adopted, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Display* sdl_dpy = info.info.x11.display;
        XWindowAttributes a{};
        const long mask = XGetWindowAttributes(sdl_dpy, window, &a) ? a.your_event_mask : 0;
        XSelectInput(sdl_dpy, window, mask | ExposureMask | StructureNotifyMask);
        XFlush(sdl_dpy);
    }
    adopted_window = window;
    earlier_handler = XSetErrorHandler(forgive_adopted_window_errors);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the window's DestroyNotify
    return adopted;
}

bool manager_window_destroyed(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return adopted_window != 0 && x.type == DestroyNotify && x.xdestroywindow.window == adopted_window;
}

}  // namespace pc
