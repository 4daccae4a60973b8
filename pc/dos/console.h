// The console as DOS and the BIOS drive it: text goes to standard output and to every text
// screen; a BEL also sounds the BIOS beep on the speaker, whatever display shows the run,
// and the console waits until the beep is over.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct Machine;

// The BIOS beep: this pitch for this long, one beep at a time.
inline constexpr uint16_t kBellHz = 896;
inline constexpr uint16_t kBellMs = 250;

// Writes bytes to the console; each BEL rings once the bytes before it (and the BEL) are out.
void write_console(Machine& machine, std::string_view bytes);

// Sounds the beep from the program's time now and waits until it is over. Its end is counted
// from its start, whatever the speaker's outputs took meanwhile. Nothing with sound off.
void ring_bell(Machine& machine);

}  // namespace pc
