// Standard error as the machine writes it: while the keyboard's terminal is in raw mode, a
// line feed does not return the cursor, so each line sent to a terminal ends in CR LF.
#pragma once

namespace pc {

struct Machine;

// Puts stderr (the C stream) through the line-end rule for as long as the process lives.
void route_error_output(Machine& m);

}  // namespace pc
