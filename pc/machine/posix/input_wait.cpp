// Waiting for input on POSIX: poll on the descriptor; a stop signal cuts the poll short.
#include <poll.h>

#include "pc/hardware/clock.h"
#include "pc/machine/input_wait.h"

namespace pc {

void wait_for_input(const Clock& clock, uint64_t deadline_ns, WakeSource wake)
{
    pollfd p{wake, POLLIN, 0};
    if (deadline_ns == UINT64_MAX) {
        ppoll(&p, 1, nullptr, nullptr);
        return;
    }
    const uint64_t now = clock.now_ns();
    const timespec ts = timespec_of_ns(deadline_ns > now ? deadline_ns - now : 0);
    ppoll(&p, 1, &ts, nullptr);
}

}  // namespace pc
