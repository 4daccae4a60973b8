// What a wait can wake on besides its deadline and the display's own events: new input on
// standard input, or a stop asked for. The host decides its kind: a descriptor to poll on
// POSIX, a handle to wait for on Windows.
#pragma once

namespace pc {

#ifdef _WIN32
using WakeSource = void*;  // a HANDLE
inline constexpr WakeSource kNoWakeSource = nullptr;
#else
using WakeSource = int;  // a file descriptor
inline constexpr WakeSource kNoWakeSource = -1;
#endif

}  // namespace pc
