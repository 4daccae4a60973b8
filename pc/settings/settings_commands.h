// What a command line that does not run the program does instead: --help, --version, a
// refusal, --print-config and --save-config.
#pragma once

#include "pc/settings/command_line.h"

namespace pc {

// Writes the settings in force to standard output as a settings file; the exit status.
int print_config(const CommandLine& command);

// Writes the preferences in force to the settings file and says where; the exit status
// (2 when the file cannot be written, with the reason on standard error).
int save_config(const CommandLine& command);

// Does what command's action asks instead of running the program; the exit status.
int answer_without_running(const CommandLine& command);

// Says on standard error, a line each, what of the settings file was left out.
void say_settings_notes(const CommandLine& command);

}  // namespace pc
