// How the machine stops: switched off on every way out (the program's end, a stop signal,
// a crash), and the end of the process.
#pragma once

namespace pc {

struct Machine;

// Silences the speaker, restores the terminal, runs the shutdown hooks. Safe to call twice.
void stop_machine();

// Every output is complete (the shutdown hooks have run): what is left of the end is no
// output's, and a stop request need not wait for it. Safe from a signal handler.
bool outputs_complete();

// Stops the machine and ends the process: with status, or, when a signal asked for the
// end, by that signal as usual.
[[noreturn]] void end_process(int status);
// Memory ran out: says so in one line and ends the program with status 1, its outputs
// closed as far as they can be and the terminal restored.
[[noreturn]] void out_of_memory();
// The program ends with status: the display has its last word, then the process ends.
[[noreturn]] void exit_program(Machine& machine, int status);

}  // namespace pc
