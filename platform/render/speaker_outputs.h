// Where the machine's speaker goes besides the sound device.
#pragma once

#include <string>

namespace pc {

struct Machine;

// With ZAPNIK_WAV set, records the speaker from machine time 0 into that file, which is
// completed when the machine stops. False, with the reason, when the file cannot be made.
bool record_speaker(Machine& machine, std::string& error);

}  // namespace pc
