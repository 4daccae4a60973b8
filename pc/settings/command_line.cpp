/*
 * Turns the raw argument list into a CommandLine, and builds the texts that --help and --version
 * show. read_command_line walks the arguments once, sorting them into screensaver words, file
 * options, aliases and settings, until one of them ends the options; the rest goes to the program.
 * Only then does it read the settings file, since an option anywhere in the list can name or
 * forbid it, and resolve options, environment and file together. A failure comes back as a
 * CommandLine whose action is refuse, with the reason in its error. The help text is built from
 * the same setting table and alias list that the parser matches against, so the two agree on
 * names.
 */
#include "pc/settings/command_line.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/settings/screensaver_words.h"
#include "pc/settings/settings_file.h"
#include "util/build_info.h"

namespace pc {
namespace {

// What the settings file's folder comes from, in the words of the build's host.
constexpr const char* kNoSettingsHome =
    kThisBuild.platform == Platform::windows ? "APPDATA is not set" : "neither XDG_CONFIG_HOME nor HOME is set";

// Where the settings file is, in the words of the build's host.
const char* settings_file_shown(const BuildFacts& build)
{
    return build.platform == Platform::windows ? "%APPDATA%\\zapnik\\zapnik.conf" : "~/.config/zapnik/zapnik.conf";
}

// Options that set a setting to one value of it.
struct Alias {
    // Spelled without the leading "--", since it is compared with the name after those are cut
    // off.
    const char* option;
    SettingId setting;
    const char* value;
};
constexpr Alias kAliases[] = {
    {"window", SettingId::fullscreen, "off"},
    {"nosound", SettingId::sound, "off"},
};

// Matches the whole name exactly, without the dashes; null when no setting has it. The pointer is
// to the table's own entry and serves as the key in OptionValues, so it must not be to a copy.
const SettingInfo* setting_named(std::string_view option)
{
    for (const SettingInfo& info : setting_table())
        if (info.option == option) return &info;
    return nullptr;
}

// The other fields keep their defaults, so such an answer carries no settings and an empty
// program_args.
CommandLine answer(CommandLine::Action action, std::string error = {})
{
    CommandLine c;
    c.action = action;
    c.error = std::move(error);
    return c;
}

// For mistakes in what was typed: it adds the hint about --help. Failures in reading the settings
// file go through answer instead, without the hint.
CommandLine refusal(std::string why) { return answer(CommandLine::Action::refuse, std::move(why) + kHelpHint); }

// The options about the settings file rather than a setting.
struct FileOptions {
    // Unset means the option was not given; set but empty means "--config=" was typed, which is
    // refused after the loop.
    std::optional<std::string> config;  // --config=FILE
    bool no_config = false;
    // Stays run while neither of the two has been met.
    CommandLine::Action action = CommandLine::Action::run;  // print_config or save_config
};

// Takes arg when it is one of the file options; error is set when it is one used wrongly.
bool take_file_option(const std::string& arg, int& i, int argc, const char* const* argv, FileOptions& file,
                      std::string& error)
{
    // Returns true for a match even when it sets error, so the caller must look at error before
    // going on. Repeating the same action is accepted; only the two different ones together are an
    // error.
    const auto is_action = [&](const char* name, CommandLine::Action action) {
        if (arg != name) return false;
        if (file.action != CommandLine::Action::run && file.action != action)
            error = "--print-config and --save-config go one at a time";
        file.action = action;
        return true;
    };
    if (is_action("--print-config", CommandLine::Action::print_config)) return true;
    if (is_action("--save-config", CommandLine::Action::save_config)) return true;
    if (arg == "--no-config") return file.no_config = true, true;
    // i is the caller's loop index, so advancing it here keeps the file name from being read as
    // the next argument. Whatever follows is taken, even a word that starts with "--".
    if (arg == "--config" && i + 1 < argc) return file.config = argv[++i], true;
    // The prefix "--config=" is 9 characters long; what follows may be empty.
    if (arg.rfind("--config=", 0) == 0) return file.config = arg.substr(9), true;
    // The length less one drops the "=" from the message: "--no-config=" is 12 characters, of
    // which 11 are shown.
    for (const char* name : {"--print-config=", "--save-config=", "--no-config="})
        if (arg.rfind(name, 0) == 0) return error = std::string(name, std::strlen(name) - 1) + " takes no value", true;
    // Reached only when --config is the last argument, as the test above takes it whenever a word
    // follows.
    if (arg == "--config") return error = "--config needs a value: --config=FILE", true;
    return false;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv, const Lookup& environment)
{
    OptionValues options;
    std::vector<std::string> window_words;  // a screensaver manager's, taken with --screensaver
    bool all_the_games = false;             // "--" gave the rest to the game
    FileOptions file_options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Must come before the test for a leading "--", which this would pass and then be refused
        // as an option without a name. The extra step past it keeps the marker itself out of
        // program_args.
        if (arg == "--") {
            all_the_games = true;
            ++i;
            break;
        }
        // Returns at once: arguments after it are not looked at, but a mistake before it has
        // already been refused.
        if (arg == "-h" || arg == "--help") return answer(CommandLine::Action::help);
        if (arg == "--version") return answer(CommandLine::Action::version);
        // Asked before the test for "--", since a word such as -root has one dash and would end
        // the options there. It gets all the remaining arguments because a match can span several,
        // as in "-window-id ID".
        if (const std::size_t n = window_word_length(argv + i, static_cast<std::size_t>(argc - i))) {
            window_words.insert(window_words.end(), argv + i, argv + i + n);
            // The loop adds the last step itself: for a match of two words, i moves on by one here
            // and by one there.
            i += static_cast<int>(n) - 1;
            continue;
        }
        if (arg.rfind("--", 0) != 0) break;  // the program's own arguments from here on
        std::string error;
        if (take_file_option(arg, i, argc, argv, file_options, error)) {
            if (!error.empty()) return refusal(error);
            continue;
        }

        const std::size_t eq = arg.find('=');
        // For "--fps=30" eq is 5, so 3 characters from position 2 give "fps"; without "=" the rest
        // of the argument is the name.
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const auto alias =
            std::find_if(std::begin(kAliases), std::end(kAliases), [&](const Alias& a) { return name == a.option; });
        if (alias != std::end(kAliases)) {
            if (eq != std::string::npos) return refusal("--" + name + " takes no value");
            // Stored under the setting's own entry, as its full option would be, so of --window
            // and a --fullscreen option the later one counts.
            options[&setting(alias->setting)] = alias->value;
            continue;
        }
        const SettingInfo* info = setting_named(name);
        if (info == nullptr) return refusal("unknown option '" + arg + "'");
        // An "=" always gives the value, even an empty one. A setting with a bare value never
        // takes the next word, which is then read as an argument of its own; one without takes it
        // whatever it looks like.
        if (eq != std::string::npos) options[info] = arg.substr(eq + 1);
        else if (info->bare_value != nullptr) options[info] = info->bare_value;
        else if (i + 1 < argc) options[info] = argv[++i];
        else return refusal("--" + name + " needs a value: --" + name + "=" + info->value_name);
    }

    // Checked after the loop so that the order in which the two were typed makes no difference.
    if (file_options.config && file_options.no_config) return refusal("--config and --no-config go one at a time");
    if (file_options.config && file_options.config->empty()) return refusal("--config needs a file name");

    CommandLine c;
    c.action = file_options.action;
    // Set even with --no-config, which stops the reading below but leaves --save-config a file to
    // write.
    c.config_path = file_options.config ? *file_options.config : default_settings_path(environment);
    if (c.action == CommandLine::Action::save_config && c.config_path.empty())
        return refusal(std::string("--save-config has no settings file to write: ") + kNoSettingsHome +
                       " (--config=FILE names one)");
    std::string error;
    SettingsFile file;
    if (!file_options.no_config && !c.config_path.empty()) {
        // The second argument tells the reader whether this is the usual path (true) or one named
        // with --config (false).
        auto read = read_settings_file(c.config_path, !file_options.config, error);
        if (!read) return answer(CommandLine::Action::refuse, error);
        file = std::move(*read);
    }
    auto resolved = resolve_settings(options, environment, file, error);
    if (!resolved) return refusal(error);
    // The copy and both asked() calls must come before resolved is moved from. window_asked is
    // filled in only in c.settings, not in the copy inside in_force.
    c.settings = resolved->settings;
    c.settings.window_asked.scale = resolved->asked(SettingId::scale);
    c.settings.window_asked.fullscreen = resolved->asked(SettingId::fullscreen);
    c.in_force = std::move(*resolved);
    c.options = std::move(options);
    c.program_args.emplace_back(argc > 0 ? argv[0] : "zapnik");
    // i stands at the first argument that is not an option, or just past "--". For "zapnik
    // --fps=30 7" it is 2, so program_args becomes the program's name and "7".
    for (; i < argc; ++i) c.program_args.emplace_back(argv[i]);
    c.window_words = std::move(window_words);
    c.all_args_for_the_game = all_the_games;
    return c;
}

// Changes only the action and the error, and adds no hint: a caller who wants kHelpHint puts it in
// why.
void refuse(CommandLine& command, std::string why)
{
    command.action = CommandLine::Action::refuse;
    command.error = std::move(why);
}

std::string help_text(const BuildFacts& build)
{
    // Follows the build passed in, not the one compiled, so either host's help can be made
    // anywhere.
    const bool windows = build.platform == Platform::windows;
    std::string text =
        "Usage: zapnik [OPTION]... [N]\n"
        "Bugs drift to the bug zapper on a 16-colour EGA/VGA screen; press any key to start and\n"
        "any key to stop. N is how many bugs may fly at once, 1 to 9 (9 when left out).\n"
        "The data files znk.001, znk.002 and znk.003 are taken from the current folder, else\n"
        "from ZAPNIK_DATA, else from the installed data folder.\n"
        "\n"
        "Options (each also an environment variable, and a line like \"fps = 30\" of the\n"
        "settings file " +
        std::string(settings_file_shown(build)) +
        "; an option beats its variable, which beats\n"
        "the file):\n";
    // Descriptions start at column 30. "--window-id=HWND" with its indent is 18 characters and is
    // padded; "-window-id ID, --window-id=ID" comes to 31, so its description goes on the next
    // line. At exactly 30 it also wraps, as the two would otherwise touch.
    const auto add = [&](std::string left, const std::string& right) {
        left = "  " + left;
        if (left.size() < 30) left.resize(30, ' ');
        else left += "\n" + std::string(30, ' ');
        text += left + right + "\n";
    };
    for (const SettingInfo& info : setting_table()) {
        // The option is there, and says it makes none.
        if ((info.makes_a_gif && !build.makes_gifs) || (info.makes_a_video && !build.makes_videos)) continue;
        std::string left = std::string("--") + info.option;
        // The brackets show that the value may be left out, which holds just for settings with a
        // bare value.
        left +=
            info.bare_value != nullptr ? std::string("[=") + info.value_name + "]" : std::string("=") + info.value_name;
        add(left, windows && info.help_on_windows != nullptr ? info.help_on_windows : info.help);
        // An empty left side puts the variable's name under the description.
        add("", std::string("(") + info.variable + ")");
    }
    for (const Alias& a : kAliases)
        add(std::string("--") + a.option, std::string("the same as --") + setting(a.setting).option + "=" + a.value);
    if (windows) {
        add("--root", "with --screensaver: full screen on every monitor, until a key or the mouse");
        add("--window-id=HWND", "with --screensaver: draw in the window HWND, until it closes");
    } else {
        add("-root, --root", "with --screensaver: draw on the root window (or XSCREENSAVER_WINDOW)");
        add("-window-id ID, --window-id=ID", "with --screensaver: draw on the X window ID (0x1a00003)");
    }
    add("--config=FILE", "read the settings file FILE instead of the usual one");
    add("--no-config", "read no settings file");
    add("--print-config", "show the settings in force as a settings file, and stop");
    add("--save-config", "keep the preferences in force in the settings file, and stop");
    add("-h, --help", "show this help and stop");
    add("--version", "show the version and stop");
    add("--", "end the options: what follows is the game's");
    if (windows)
        text +=
            "\n"
            "The screensaver, zapnik.scr, takes Windows' words: /s plays full screen on every\n"
            "monitor, /p HWND plays in the preview window HWND, /c (or nothing) shows its settings.\n";
    text +=
        "\n"
        "Keys in the window (F1 shows them there):\n";
    for (const std::string& line : key_lines(build)) text += "  " + line + "\n";
    const char* pictures = windows ? "the Pictures folder" : "the pictures folder";
    text += build.makes_gifs ? std::string("Screenshots (Ctrl+F5) and GIFs (Ctrl+F6) go to ") + pictures +
                                   ", or to\n"
                                   "ZAPNIK_SCREENSHOTS, as zapnik-NNN.png and zapnik-NNN.gif.\n"
                             : std::string("Screenshots (Ctrl+F5) go to ") + pictures +
                                   ", or to ZAPNIK_SCREENSHOTS, as\n"
                                   "zapnik-NNN.png.\n";
    if (build.makes_videos) text += "Videos (Ctrl+F8) go to the videos folder, as zapnik-NNN.mp4.\n";
    text +=
        "Exit status: 0 after play, 1 when a data file cannot be used, memory ran out, the\n"
        "display was lost, an output could not be completed or a replay ended otherwise than\n"
        "its recording, 2 for a bad option or setting or a settings file that is bad or cannot\n"
        "be read or written, 3 after a divide error, 255 when graphics cannot start.\n\n";
    // An empty string stands for an address that was not set, and its line is left out; for bug
    // reports a sentence fitting the host takes its place.
    if (*kHomePage != '\0') text += std::string("Home page: ") + kHomePage + "\n";
    if (*kBugReports != '\0') text += std::string("Report bugs to: ") + kBugReports + "\n";
    else if (windows) text += "Report bugs to the site you downloaded this copy from.\n";
    else text += "Report bugs to whoever built this copy: it names no place for them.\n";
    return text;
}

std::string version_text()
{
    // The text screen's glyphs are built in from a GPL-2 font, which makes the whole program
    // as built GPL-2 however its own sources are licensed.
    return std::string("zapnik ") + kVersion +
           "\n"
           "Copyright (C) 2026 The Zapnik developers\n"
           "Zapnik's own sources are under the MIT (Expat) licence. The text screen's glyphs are\n"
           "built in from the console font of Debian's console-data package, which is under the\n"
           "GNU General Public License version 2; so this program as built is distributed under\n"
           "the GNU GPL version 2: you may change and share it under its terms.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace pc
