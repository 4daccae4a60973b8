// Waiting for input on Windows: for the input's handle and the stop event together.
#include <windows.h>

#include "pc/hardware/clock.h"
#include "pc/machine/input_wait.h"
#include "pc/machine/stop_signals.h"

namespace pc {

void wait_for_input(const Clock& clock, uint64_t deadline_ns, WakeSource wake)
{
    HANDLE handles[2];
    DWORD count = 0;
    if (wake != kNoWakeSource) handles[count++] = wake;
    if (stop_wake_source() != kNoWakeSource) handles[count++] = stop_wake_source();
    DWORD ms = INFINITE;
    if (deadline_ns != UINT64_MAX) {
        const uint64_t now = clock.now_ns();
        ms = static_cast<DWORD>(deadline_ns > now ? (deadline_ns - now + 999'999) / 1'000'000 : 0);
    }
    if (count == 0) {
        if (ms != INFINITE) Sleep(ms);
        return;
    }
    WaitForMultipleObjects(count, handles, FALSE, ms);
}

}  // namespace pc
