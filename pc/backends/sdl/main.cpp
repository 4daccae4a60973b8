// The runtime's start-up code: the machine's options and settings, then the machine, then
// the program's entry with the rest of the command line; its return value becomes the
// exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "util/build_info.h"
#include "pc/settings/command_line.h"
#include "pc/settings/settings_commands.h"
#include "pc/machine/life.h"
#include "pc/machine/machine.h"
#include "pc/capture/replay.h"
#include "pc/dos/runtime.h"
#include "pc/backends/sdl/window_display.h"

int main(int argc, char** argv)
{
    pc::CommandLine command = pc::read_command_line(argc, argv, pc::environment_lookup());
    pc::load_replay(command, pc::environment_lookup());
    switch (command.action) {
    case pc::CommandLine::Action::help: std::fputs(pc::help_text().c_str(), stdout); return 0;
    case pc::CommandLine::Action::version: std::printf("zapnik %s\n", pc::kVersion); return 0;
    case pc::CommandLine::Action::refuse: std::fprintf(stderr, "zapnik: %s\n", command.error.c_str()); return 2;
    case pc::CommandLine::Action::print_config: return pc::print_config(command);
    case pc::CommandLine::Action::save_config: return pc::save_config(command);
    case pc::CommandLine::Action::run: break;
    }
    pc::machine().program_args = command.program_args;
    pc::start_machine(command.settings, pc::open_window_display);
    std::vector<char*> program_argv;
    for (std::string& arg : command.program_args) program_argv.push_back(arg.data());
    program_argv.push_back(nullptr);
    dos::exit(dos::program_main(static_cast<int>(command.program_args.size()), program_argv.data()));
}
