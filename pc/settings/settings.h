// The machine's settings. Each one is an environment variable (ZAPNIK_FPS=30) and an
// option (--fps=30); one table describes both, so that the two never disagree.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "pc/formats/run_file.h"
#include "pc/hardware/video/adapter.h"
#include "pc/render/look.h"
#include "pc/settings/manager_window.h"

namespace pc {

enum class DisplayKind { headless, window };

// Every setting by name, in the table's order (the help text's).
enum class SettingId {
    display,
    adapter,
    scale,
    fullscreen,
    look,
    sound,
    volume,
    wav,
    fps,
    clock,
    time,
    keys,
    record,
    replay,
    snapshot,
    gif,
    video,
    trace,
    screensaver,
    data,
    screenshots,
};
inline constexpr std::size_t kSettingCount = static_cast<std::size_t>(SettingId::screenshots) + 1;

// Where a run's window settings came from: not a value of theirs, so two settings that hold
// the same values are equal however they were given.
struct WindowAsked {
    bool scale = false, fullscreen = false;
    bool operator==(const WindowAsked&) const { return true; }
};

// How the user gave each setting that is not at its default, for messages about it:
// "--wav", "ZAPNIK_WAV" or "/home/u/.config/zapnik/zapnik.conf:3: wav". Not a value either.
struct GivenNames {
    std::map<SettingId, std::string> names;
    bool operator==(const GivenNames&) const { return true; }
};

// The value of every setting, one field each; the table in settings.cpp says which variable,
// option and values each has.
struct Settings {
    Adapter adapter = Adapter::vga;
    DisplayKind display = DisplayKind::window;
    bool virtual_clock = false;
    std::optional<uint32_t> fixed_time;
    unsigned fps = 60;  // 0: unpaced
    std::string key_script;
    std::string record_path;
    std::string replay_path;
    // The run that replay_path names, once read: where and how its play ended.
    std::optional<RecordedRun> replay;
    std::string snapshot_path;
    std::string gif_path;
    std::string video_path;  // .mp4 or .webm
    std::string trace_path;
    unsigned scale = 0;  // 0: fit the desktop
    bool fullscreen = false;
    // Whether this run asks for scale and fullscreen (an option or the environment), which
    // beat the window the last run left; the settings file's are the defaults it beats.
    WindowAsked window_asked;
    Look look = Look::sharp;
    bool sound = true;
    unsigned volume = 50;
    std::string wav_path;
    std::string data_dir;         // empty: not given
    std::string screenshots_dir;  // empty: the pictures folder
    bool screensaver = false;
    // With the screensaver: the window its manager hands over (-root, -window-id,
    // XSCREENSAVER_WINDOW).
    ManagerWindow manager_window;
    GivenNames given_as;

    bool operator==(const Settings&) const = default;
};

// Whether a setting is a preference worth keeping in the settings file, or belongs to one
// run (its output files, a key script, the test aids); --save-config keeps only the former.
// Each row of the table decides (a test holds it to that); undecided counts as one run.
enum class Lifetime { undecided, one_run, kept };

// One setting as the user names it.
struct SettingInfo {
    SettingId id;            // its place in the table
    const char* variable;    // environment variable, "ZAPNIK_FPS"
    const char* option;      // option without its dashes, "fps"
    const char* value_name;  // what the value is, for the help text: "N", "on|off"
    const char* help;        // one line for the help text
    // The line in Windows' words, where they differ; null: the same.
    const char* help_on_windows = nullptr;
    // Listed only by builds that make GIF files, or videos (util/build_facts.h).
    bool makes_a_gif = false;
    bool makes_a_video = false;
    const char* expected;  // what a bad value should have been, for its message
    // The value of the option given alone ("--fullscreen" is "on"); null: a value is needed.
    const char* bare_value = nullptr;
    // Stores value; false when it is not one of the setting's values. A value that is bad
    // for a reason of its own says so in error (else the message tells what was expected).
    bool (*apply)(Settings& settings, const std::string& value, std::string& error);
    // The value in force when none is given, as the settings file writes it; null: none.
    const char* default_value = nullptr;
    Lifetime lifetime = Lifetime::undecided;
};

// Every setting, in the order the help text shows them.
std::span<const SettingInfo> setting_table();
// One row of the table.
const SettingInfo& setting(SettingId id);
// What a message about setting id calls it: as the user gave it (given_as), else its option.
std::string setting_name(const Settings& settings, SettingId id);

using Lookup = std::function<std::optional<std::string>(const char* name)>;

// Values given as options, by setting; they beat the environment's.
using OptionValues = std::map<const SettingInfo*, std::string>;

}  // namespace pc
