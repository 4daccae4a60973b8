// zapnik.exe's start-up code: the console it was started from, if any, the run's settings,
// the machine with the Win32 window display (headless when the settings say so or no window
// opens), then the program's entry.
#include "pc/backends/win32/win32_display.h"
#include "pc/backends/win32/windows_start.h"
#include "pc/dos/startup.h"
#include "pc/settings/run_settings.h"
#include "pc/settings/settings_commands.h"

int main(int argc, char** argv)
{
    pc::use_parent_console();
    pc::start_on_windows();
    const pc::CommandLine command = pc::decide_settings(argc, argv, pc::environment_lookup());
    if (command.action != pc::CommandLine::Action::run) return pc::answer_without_running(command);
    pc::start_run(command, pc::open_win32_display);
    pc::run_program(command);
}
