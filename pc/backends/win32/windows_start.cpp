#include "pc/backends/win32/windows_start.h"

#include <windows.h>

#include <timeapi.h>

#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stdio/windows/standard_streams.h"

namespace pc {

void use_parent_console()
{
    // Refused as this process has a console already (Wine gives a program of the GUI
    // subsystem its parent's), that one serves as well.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    for (const int fd : {1, 2}) open_missing_standard_stream(fd, "CONOUT$");
}

void start_on_windows()
{
    prepare_standard_streams();
    // Sleeps end on the system timer's ticks, 15.6 ms apart unless asked for finer ones: too
    // coarse for 60 frames a second. Windows ends the request with the process.
    timeBeginPeriod(1);
}

}  // namespace pc
