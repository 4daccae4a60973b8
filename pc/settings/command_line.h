// The machine's options, taken off the command line before the program sees it:
// "zapnik --fullscreen --fps=30 7" gives the program "zapnik 7". Options come first; the
// first argument that does not start with "--" (or an argument "--") ends them. The
// settings file (--config=FILE, else the usual one; --no-config: none) gives the settings
// that neither an option nor the environment gives.
#pragma once

#include <string>
#include <vector>

#include "pc/settings/setting_sources.h"
#include "util/build_info.h"

namespace pc {

struct CommandLine {
    enum class Action { run, help, version, refuse, print_config, save_config };
    Action action = Action::run;
    Settings settings;
    ResolvedSettings in_force;  // settings with where each came from
    std::string config_path;    // the settings file --save-config writes: empty for none
    OptionValues options;       // the settings given as options, not through the environment
    // The program's name and its own arguments, exactly as typed.
    std::vector<std::string> program_args;
    // A screensaver manager's words met among the options (-root, -window-id ID), and
    // whether "--" gave all the rest to the game, so that none can follow the game's own.
    std::vector<std::string> window_words;
    bool all_args_for_the_game = false;
    std::string error;  // for refuse: which option or setting, and why
};

// Reads the options and each setting as given: an option beats its environment variable,
// which beats the settings file. What the run then makes of them is decide_settings's.
CommandLine read_command_line(int argc, const char* const* argv, const Lookup& environment);

// Said after a refusal of what was typed.
inline constexpr const char* kHelpHint = " (zapnik --help lists the options)";

// Turns command into a refusal, for why.
void refuse(CommandLine& command, std::string why);

// The help text: the program's argument, every option and setting, the window's keys,
// and where the project lives and bugs go; of what build does, in its host's words.
std::string help_text(const BuildFacts& build = kThisBuild);

// What --version says: the version, the copyright, and the licence of the program as built.
std::string version_text();

}  // namespace pc
