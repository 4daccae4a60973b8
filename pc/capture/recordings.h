// What the machine records of a run, as the settings ask: the trace of service calls, the
// speaker's WAV recording, the snapshot of the screen when graphics close, the GIF and the
// video. All of it is wired here, once, when the machine starts.
#pragma once

#include <string>
#include <vector>

namespace pc {

struct Machine;

// Opens every recording the settings name; program_args, the program's name and arguments,
// are what a recorded run keeps of them. False, with the reason, when a file cannot be made;
// the WAV file is completed when the machine stops.
bool connect_recordings(Machine& machine, const std::vector<std::string>& program_args, std::string& error);

}  // namespace pc
