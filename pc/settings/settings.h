// The machine's settings. Each one is an environment variable (ZAPNIK_FPS=30) and an
// option (--fps=30); one table describes both, so that the two never disagree.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "pc/settings/manager_window.h"
#include "pc/hardware/adapter.h"
#include "pc/render/look.h"
#include "pc/formats/run_file.h"

namespace pc {

enum class DisplayKind { headless, window };

struct Settings {
    Adapter adapter = Adapter::vga;          // ZAPNIK_ADAPTER
    DisplayKind display = DisplayKind::window;    // ZAPNIK_DISPLAY
    bool virtual_clock = false;              // ZAPNIK_CLOCK=virtual
    std::optional<uint32_t> fixed_time;      // ZAPNIK_TIME
    unsigned fps = 60;                       // ZAPNIK_FPS, 0 = unpaced
    std::string key_script;                  // ZAPNIK_KEYS
    std::string record_path;                 // ZAPNIK_RECORD
    std::string replay_path;                 // ZAPNIK_REPLAY
    // The run that ZAPNIK_REPLAY names, once read: where and how its play ended.
    std::optional<RecordedRun> replay;
    std::string snapshot_path;               // ZAPNIK_SNAPSHOT
    std::string gif_path;                    // ZAPNIK_GIF
    std::string trace_path;                  // ZAPNIK_TRACE
    unsigned scale = 0;                      // ZAPNIK_SCALE, 0 = fit the desktop
    bool fullscreen = false;                 // ZAPNIK_FULLSCREEN
    Look look = Look::sharp;                 // ZAPNIK_LOOK
    bool sound = true;                       // ZAPNIK_SOUND
    unsigned volume = 50;                    // ZAPNIK_VOLUME, 0-100
    std::string wav_path;                    // ZAPNIK_WAV
    std::string data_dir;                    // ZAPNIK_DATA, empty = not given
    std::string screenshots_dir;             // ZAPNIK_SCREENSHOTS, empty = the pictures folder
    bool screensaver = false;                // ZAPNIK_SCREENSAVER
    GivenWindow given_window;                // with the screensaver: -root, -window-id, XSCREENSAVER_WINDOW

    bool operator==(const Settings&) const = default;
};

// Whether a setting is a preference worth keeping in the settings file, or belongs to one
// run (its output files, a key script, the test aids); --save-config keeps only the former.
// Each row of the table decides (a test holds it to that); undecided counts as one run.
enum class Lifetime { undecided, one_run, kept };

// One setting as the user names it.
struct SettingInfo {
    const char* variable;    // environment variable, "ZAPNIK_FPS"
    const char* option;      // option without its dashes, "fps"
    const char* value_name;  // what the value is, for the help text: "N", "on|off"
    const char* help;        // one line for the help text
    const char* expected;    // what a bad value should have been, for its message
    // The value of the option given alone ("--fullscreen" is "on"); null: a value is needed.
    const char* bare_value;
    // Stores value; false when it is not one of the setting's values. A value that is bad
    // for a reason of its own says so in why (else the message tells what was expected).
    bool (*apply)(Settings& settings, const std::string& value, std::string& why);
    // The value in force when none is given, as the settings file writes it; null: none.
    const char* default_value = nullptr;
    Lifetime lifetime = Lifetime::undecided;
};

// Every setting, in the order the help text shows them.
std::span<const SettingInfo> setting_table();

using Lookup = std::function<std::optional<std::string>(const char* name)>;

// Values given as options, by setting; they beat the environment's.
using OptionValues = std::map<const SettingInfo*, std::string>;

// Reads every setting: from options where given, else through lookup (the environment).
// On a bad value, returns nothing and says why in error, naming the option or variable.
std::optional<Settings> read_settings(const Lookup& lookup, std::string& error, const OptionValues& options = {});

// The process environment as a Lookup.
Lookup environment_lookup();

}  // namespace pc
