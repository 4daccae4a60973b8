#include "pc/backends/sdl/x_connection_loss.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/backends/sdl/quiet_stderr.h"
#include "pc/machine/stop.h"

namespace pc {
namespace {

std::atomic<const char*> lost{nullptr};
bool watching = false;  // the window is up
Window watched_window = 0;
XErrorHandler earlier_error_handler = nullptr;

void note(const char* what)
{
    const char* none = nullptr;
    lost.compare_exchange_strong(none, what);
}

// Called first on a broken connection, from whichever of Xlib's calls found it broken.
int on_io_error(::Display*)
{
    const int error = errno;
    if (!watching) {  // Xlib cannot go on from here, and the window is not up yet
        QuietStderr::speak_again();
        if (error == ENOMEM) out_of_memory();
        std::fprintf(stderr, "zapnik: no window: the connection to the X server broke (%s)\n", std::strerror(error));
        end_process(255);
    }
    note(error == ENOMEM ? "memory ran out" : "the connection to the X server broke");
    return 0;
}

// Called after on_io_error. Returning, rather than exiting as Xlib's own does, leaves the
// connection marked dead: every later call of Xlib's on it returns at once. No jump out of
// Xlib is needed, which would leave SDL's and Xlib's state unknown.
void on_io_error_exit(::Display*, void*) {}

// The window destroyed by another client: each request on it fails from then on. Other
// errors go where they went before.
int on_error(::Display* dpy, XErrorEvent* e)
{
    if (watched_window != 0 && e->resourceid == watched_window &&
        (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)) {
        note("the window was destroyed");
        return 0;
    }
    return earlier_error_handler != nullptr ? earlier_error_handler(dpy, e) : 0;
}

}  // namespace

void watch_x_errors() { XSetIOErrorHandler(on_io_error); }

void watch_x_connection(::Display* dpy, Window window)
{
    watched_window = window;
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(dpy, on_io_error_exit, nullptr);
    const XErrorHandler before = XSetErrorHandler(on_error);
    if (before != on_error) earlier_error_handler = before;
    watching = true;
}

const char* x_display_lost() { return lost.load(); }

}  // namespace pc
