// ZAPNIK_RECORD: the run, written when the machine stops, in the form ZAPNIK_REPLAY reads.
#pragma once

#include <string>
#include <vector>

namespace pc {

struct Machine;

// Makes the file now, so that one that cannot be written is a bad setting rather than a run
// lost at the end, and starts listening to the keys; the run keeps the game's arguments of
// program_args (the program's name and arguments). False, with the reason, when it cannot.
bool record_run(Machine& machine, const std::vector<std::string>& program_args, std::string& error);

}  // namespace pc
