// Windows' standard streams that a program was started without. A program of the GUI
// subsystem gets no standard handles unless they are redirected, and its C runtime (msvcrt)
// then leaves descriptors 0, 1 and 2 closed and their streams with no descriptor at all,
// which freopen refuses to reopen.
#pragma once

namespace pc {

// When the program was started without standard stream fd (0, 1 or 2), opens it on device
// ("NUL", "CONOUT$"), as the descriptor and the C stream, in binary mode, and makes it the
// process's standard handle; false when the program has it, or the device does not open.
bool open_missing_standard_stream(int fd, const char* device);

}  // namespace pc
