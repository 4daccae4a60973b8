// The page's C library has poll but not ppoll, which the machine's headless display waits
// with; the page never runs headless, yet the machine links it. This one rounds the
// timeout up to whole milliseconds and ignores the signal mask.
#include <poll.h>
#include <signal.h>
#include <time.h>

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t*)
{
    const int ms =
        timeout == nullptr ? -1 : static_cast<int>(timeout->tv_sec * 1000 + (timeout->tv_nsec + 999'999) / 1'000'000);
    return poll(fds, count, ms);
}
