// The runtime's start-up code in a web page: the page passes the settings as the
// environment (ZAPNIK_FPS from ?fps=) and the program's argument as the command line, and
// a bad setting is shown on the page's text screen instead of ending with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include <emscripten.h>

#include "platform/command_line.h"
#include "platform/lifecycle.h"
#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/web/page_display.h"

// Frames run so far (key polls), for the page's measurements.
extern "C" EMSCRIPTEN_KEEPALIVE double page_frames() { return static_cast<double>(pc::machine().kbhit_calls); }

int main(int argc, char** argv)
{
    // The page has no terminal: standard input reads as ended, never as a prompt.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) std::fclose(stdin);
    pc::CommandLine command = pc::read_command_line(argc, argv, pc::environment_lookup());
    if (command.action == pc::CommandLine::Action::refuse) {
        const std::string message = "zapnik: " + command.error;
        std::fprintf(stderr, "%s\n", message.c_str());
        pc::show_page_message(message + "\r\n");
        return 2;
    }
    command.settings.display = pc::DisplayKind::window;  // the page is the window
    pc::start_machine(command.settings, pc::open_page_display);
    std::vector<char*> program_argv;
    for (std::string& arg : command.program_args) program_argv.push_back(arg.data());
    program_argv.push_back(nullptr);
    dos::exit(dos::program_main(static_cast<int>(command.program_args.size()), program_argv.data()));
}
