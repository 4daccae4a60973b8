// The program's start-up code with a window: the run's settings, the machine with the
// window display (headless when the settings say so or no window opens), then the
// program's entry.
#include <new>

#include "pc/backends/sdl/window_display.h"
#include "pc/dos/startup.h"
#include "pc/machine/stop.h"
#include "pc/settings/run_settings.h"
#include "pc/settings/settings_commands.h"

int main(int argc, char** argv)
try {
    const pc::CommandLine command = pc::decide_settings(argc, argv, pc::environment_lookup());
    if (command.action != pc::CommandLine::Action::run) return pc::answer_without_running(command);
    pc::start_run(command, pc::open_window_display);
    pc::run_program(command);
} catch (const std::bad_alloc&) {
    // Out of memory anywhere (a recording's buffers, the window's picture): one line, not
    // an abort.
    pc::out_of_memory();
}
