/*
 * Turns each action that ends without running the program into output and an exit status: 0, or 2
 * for a refusal or for settings that could not be printed or saved.
 */
#include "pc/settings/settings_commands.h"

#include <cstdio>

#include "pc/settings/settings_file.h"
#include "util/build_info.h"
#include "util/shown_text.h"

namespace pc {

int print_config(const CommandLine& command)
{
    const std::string text = settings_file_text(command.in_force, ConfigText::in_force);
    // fputs may only fill the buffer, so a full disk can show up first at the flush; both must
    // succeed for status 0.
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 2;
}

int save_config(const CommandLine& command)
{
    std::string error;
    // The text is built anew from the settings in force: unknown lines are carried over, but
    // comments the user wrote in the old file are not.
    if (!save_settings_file(command.config_path, settings_file_text(command.in_force, ConfigText::kept), error)) {
        std::fprintf(stderr, "zapnik: %s\n", error.c_str());
        return 2;
    }
    std::printf("Saved the settings in %s\n", shown_path(command.config_path).c_str());
    return 0;
}

void say_settings_notes(const CommandLine& command)
{
    for (const UnknownLine& line : command.in_force.unknown)
        std::fprintf(stderr, "zapnik: %s\n", unknown_line_note(command.in_force.file_path, line).c_str());
}

int answer_without_running(const CommandLine& command)
{
    // The notes go to standard error, so redirected --print-config output stays a readable
    // settings file.
    say_settings_notes(command);
    switch (command.action) {
    case CommandLine::Action::help: std::fputs(help_text().c_str(), stdout); return 0;
    case CommandLine::Action::version: std::fputs(version_text().c_str(), stdout); return 0;
    case CommandLine::Action::refuse: std::fprintf(stderr, "zapnik: %s\n", command.error.c_str()); return 2;
    case CommandLine::Action::print_config: return print_config(command);
    case CommandLine::Action::save_config: return save_config(command);
    case CommandLine::Action::run: break;
    }
    return 0;
}

}  // namespace pc
