#include "pc/settings/run_settings.h"

#include <string>

#include "pc/formats/run_file.h"
#include "pc/settings/screensaver_words.h"

namespace pc {
namespace {

// Messages about a setting name it as the user gave it.
void note_given_names(CommandLine& c)
{
    for (const SettingInForce& value : c.in_force.each)
        if (value.origin != Origin::default_value)
            c.settings.given_as.names[value.info->id] = c.in_force.name_of(value.info->id);
}

// A screensaver is silent unless this run asks for sound: a "sound = on" in the settings
// file is a preference of play, which --save-config writes as a default. It draws on the
// window its manager hands over.
void decide_screensaver(CommandLine& c, const Lookup& environment)
{
    Settings& s = c.settings;
    if (s.screensaver && !c.in_force.asked(SettingId::sound)) s.sound = false;
    std::string error;
    if (!choose_manager_window(s, c.window_words, c.all_args_for_the_game ? nullptr : &c.program_args, environment,
                               s.manager_window, error))
        refuse(c, error + kHelpHint);
}

// A replay: the recorded run sets what makes the run the same (the clock's reading, the
// adapter, the keys and the game's arguments), so options that would make it another are
// refused. Rendering a run (to a GIF, a WAV, a trace) needs no window nor sound device, and
// the virtual clock never waits: unless a display is asked for, it runs unseen at full speed.
void decide_replay(CommandLine& c)
{
    Settings& s = c.settings;
    if (c.action != CommandLine::Action::run || s.replay_path.empty()) return;
    const std::string name = setting_name(s, SettingId::replay);
    for (const SettingId id : {SettingId::adapter, SettingId::time, SettingId::keys}) {
        if (c.in_force.of(id).origin != Origin::option) continue;
        const std::string option = setting(id).option;
        return refuse(c, "--" + option + " cannot be given with " + name + ": the recorded run sets the " + option);
    }
    if (c.program_args.size() > 1)
        return refuse(c, "the game's arguments cannot be given with " + name + ": the recorded run sets them");

    std::string error;
    const auto run = read_run_file(s.replay_path, error);
    if (!run) return refuse(c, name + ": " + error);
    if (run->time) s.fixed_time = run->time;
    s.adapter = run->adapter;
    s.key_script = run->keys;
    s.replay = run;
    c.program_args.resize(1);
    c.program_args.insert(c.program_args.end(), run->arguments.begin(), run->arguments.end());
    if (s.virtual_clock && !c.in_force.asked(SettingId::display)) s.display = DisplayKind::headless;
}

}  // namespace

CommandLine decide_settings(int argc, const char* const* argv, const Lookup& environment,
                            std::optional<DisplayKind> display)
{
    CommandLine c = read_command_line(argc, argv, environment);
    if (c.action == CommandLine::Action::refuse) return c;
    note_given_names(c);
    decide_screensaver(c, environment);
    if (c.action == CommandLine::Action::refuse) return c;
    decide_replay(c);
    if (display) c.settings.display = *display;
    return c;
}

}  // namespace pc
