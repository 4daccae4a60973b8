/*
 * Brings the machine up in a fixed order, then hands control to the program. Settings go in before
 * recordings are connected, and both before switch-on; the replay is followed from 0, ahead of
 * kbhit's first poll, which is 1. The program's return value goes straight to dos::exit.
 */
#include "pc/dos/startup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/capture/recordings.h"
#include "pc/capture/replay.h"
#include "pc/dos/runtime.h"
#include "pc/machine/machine.h"
#include "pc/settings/settings_commands.h"

namespace pc {

StartOutcome start_run(const CommandLine& command, WindowFactory open_window)
{
    say_settings_notes(command);
    Machine& m = machine();
    prepare_machine(m, command.settings);
    std::string error;
    if (!connect_recordings(m, command.program_args, error)) {
        std::fprintf(stderr, "zapnik: %s\n", error.c_str());
        std::exit(2);
    }
    check_replay(m);
    const StartOutcome outcome = switch_on_machine(m, open_window);
    follow_replay(m, 0);
    return outcome;
}

void run_program(const CommandLine& command)
{
    // A copy, because argv needs writable strings; the pointers hold only while args stays
    // unchanged.
    std::vector<std::string> args = command.program_args;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    dos::exit(dos::program_main(static_cast<int>(args.size()), argv.data()));
}

}  // namespace pc
