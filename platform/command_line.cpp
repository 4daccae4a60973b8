/*
 * Turns the program's arguments into a CommandLine: an action, the checked settings and the
 * arguments left for the game. Options are first collected in one pass, then read_settings checks
 * them together with the environment, and settle_screensaver finishes the settings with the window
 * words set aside on the way. A failure at any of these steps comes back through refuse as an
 * action with its reason. help_text builds its list from the same setting table and aliases that
 * the parsing uses.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstring>

#include "platform/screensaver_args.h"

namespace pc {
namespace {

// Options that set a setting to one value of it.
struct Alias {
    const char* option;
    const char* variable;
    const char* value;
};
// Each variable here must be in setting_table(), because help_text follows the pointer that
// setting_named returns without a check.
constexpr Alias kAliases[] = {
    {"window", "ZAPNIK_FULLSCREEN", "off"},
    {"nosound", "ZAPNIK_SOUND", "off"},
};

// The field to compare is a parameter, so one search serves both option names and environment
// variables; null when nothing matches.
const SettingInfo* setting_named(std::string_view name, const char* SettingInfo::*field)
{
    for (const SettingInfo& info : setting_table())
        if (info.*field == name) return &info;
    return nullptr;
}

CommandLine refuse(std::string why)
{
    CommandLine c;
    c.action = CommandLine::Action::refuse;
    c.error = std::move(why) + " (zapnik --help lists the options)";
    return c;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv, const Lookup& environment)
{
    OptionValues options;
    std::vector<std::string> window_words;  // a screensaver manager's, taken with --screensaver
    bool all_the_games = false;             // "--" gave the rest to the game
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            all_the_games = true;
            ++i;
            break;
        }
        // Returns before any setting is read, so help and the version are shown even when the
        // environment holds a bad value. A bad option earlier on the line is still refused first.
        if (arg == "-h" || arg == "--help") return CommandLine{CommandLine::Action::help, {}, {}, {}, {}};
        if (arg == "--version") return CommandLine{CommandLine::Action::version, {}, {}, {}, {}};
        // Must come before the test for "--" below: -root has a single dash and would otherwise
        // end the options as the game's first argument.
        if (const std::size_t n = window_word_length(argv + i, static_cast<std::size_t>(argc - i))) {
            window_words.insert(window_words.end(), argv + i, argv + i + n);
            // The loop's own ++i steps over the last word of the n.
            i += static_cast<int>(n) - 1;
            continue;
        }
        if (arg.rfind("--", 0) != 0) break;  // the program's own arguments from here on

        const std::size_t eq = arg.find('=');
        // For --fps=30, eq is 5, so the name is the 3 characters from index 2: fps.
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const auto alias = std::find_if(std::begin(kAliases), std::end(kAliases),
                                        [&](const Alias& a) { return name == a.option; });
        if (alias != std::end(kAliases)) {
            if (eq != std::string::npos) return refuse("--" + name + " takes no value");
            // Aliases write to the same entry as the full option, so of --window and a later
            // --fullscreen the last one counts.
            options[setting_named(alias->variable, &SettingInfo::variable)] = alias->value;
            continue;
        }
        const SettingInfo* info = setting_named(name, &SettingInfo::option);
        if (info == nullptr) return refuse("unknown option '" + arg + "'");
        if (eq != std::string::npos) options[info] = arg.substr(eq + 1);
        else if (info->bare_value != nullptr) options[info] = info->bare_value;
        else if (i + 1 < argc) options[info] = argv[++i];
        else return refuse("--" + name + " needs a value: --" + name + "=" + info->value_name);
    }

    CommandLine c;
    std::string error;
    auto settings = read_settings(environment, error, options);
    if (!settings) return refuse(error);
    c.settings = std::move(*settings);
    c.options = std::move(options);
    // The game's arguments keep the usual shape of argv, with the program's name first, even when
    // argc is 0.
    c.program_args.emplace_back(argc > 0 ? argv[0] : "zapnik");
    for (; i < argc; ++i) c.program_args.emplace_back(argv[i]);
    // After "--" the game's arguments are not handed over here, so they stay as they were typed.
    if (!settle_screensaver(c.settings, window_words, all_the_games ? nullptr : &c.program_args, environment, error))
        return refuse(error);
    return c;
}

std::string help_text()
{
    std::string text =
        "Usage: zapnik [OPTION]... [N]\n"
        "Bugs drift to the bug zapper on a 16-colour EGA/VGA screen; press any key to start and\n"
        "any key to stop. N is how many bugs may fly at once, 1 to 9 (9 when left out).\n"
        "The data files znk.001, znk.002 and znk.003 are taken from the current folder, else\n"
        "from ZAPNIK_DATA, else from the installed data folder.\n"
        "\n"
        "Options (each also an environment variable; an option beats its variable):\n";
    // Help starts in column 30. "-window-id ID, --window-id=ID" is 31 characters with its indent,
    // so its help goes on the next line.
    const auto add = [&](std::string left, const std::string& right) {
        left = "  " + left;
        if (left.size() < 30) left.resize(30, ' ');
        else left += "\n" + std::string(30, ' ');
        text += left + right + "\n";
    };
    for (const SettingInfo& info : setting_table()) {
        std::string left = std::string("--") + info.option;
        left += info.bare_value != nullptr ? std::string("[=") + info.value_name + "]" : std::string("=") + info.value_name;
        add(left, info.help);
        add("", std::string("(") + info.variable + ")");
    }
    for (const Alias& a : kAliases)
        add(std::string("--") + a.option, std::string("the same as --") + setting_named(a.variable, &SettingInfo::variable)->option + "=" + a.value);
    add("-root, --root", "with --screensaver: draw on the root window (or XSCREENSAVER_WINDOW)");
    add("-window-id ID, --window-id=ID", "with --screensaver: draw on the X window ID (0x1a00003)");
    add("-h, --help", "show this help and stop");
    add("--version", "show the version and stop");
    add("--", "end the options: what follows is the game's");
    text +=
        "\n"
        "Window keys: Alt+Enter fullscreen, Ctrl+F5 screenshot (zapnik-NNN.png in the pictures\n"
        "folder, or in ZAPNIK_SCREENSHOTS), Ctrl+F7 next look.\n"
        "Exit status: 0 after play, 1 when a data file cannot be used, 2 for a bad option or\n"
        "setting, 3 after a divide error, 255 when graphics cannot start.\n";
    return text;
}

}  // namespace pc
