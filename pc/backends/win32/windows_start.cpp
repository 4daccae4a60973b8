#include "pc/backends/win32/windows_start.h"

#include <windows.h>

#include <timeapi.h>

#include <cstdio>

#include "pc/machine/stdio/console_text.h"

namespace pc {

void start_on_windows()
{
    // A console program started from Explorer gets a console of its own, which would only
    // stand empty beside the window: it goes, and the program runs as one started from a
    // launcher (its last screen waits for a key).
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1) {
        FreeConsole();
        std::freopen("NUL", "rb", stdin);
        std::freopen("NUL", "wb", stdout);
        std::freopen("NUL", "wb", stderr);
    }
    prepare_standard_streams();
    // Sleeps end on the system timer's ticks, 15.6 ms apart unless asked for finer ones: too
    // coarse for 60 frames a second. Windows ends the request with the process.
    timeBeginPeriod(1);
}

}  // namespace pc
