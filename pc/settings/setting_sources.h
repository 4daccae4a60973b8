// Where each setting's value comes from: an option beats its environment variable, which
// beats the settings file, which beats the default.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/settings/settings.h"

namespace pc {

// One value of a settings file, with the line it is on.
struct FileValue {
    std::string text;
    unsigned line = 0;
};

// A line of a settings file that names no setting of this version (a typo, or a setting of
// a newer one): said, left out, and kept as it is by --save-config.
struct UnknownLine {
    unsigned line = 0;
    std::string name;
    std::string text;  // the whole line as it is in the file
    bool operator==(const UnknownLine&) const = default;
};

// The values a settings file holds, already checked; path empty: no file was read.
struct SettingsFile {
    std::string path;
    std::map<const SettingInfo*, FileValue> values;
    std::vector<UnknownLine> unknown;
};

enum class Origin { default_value, file, environment, option };

// One setting's value in force, as it was given.
struct SettingInForce {
    const SettingInfo* info = nullptr;
    Origin origin = Origin::default_value;
    std::string text;   // as given; for a default, the table's default value (or empty)
    unsigned line = 0;  // for Origin::file
};

struct ResolvedSettings {
    Settings settings;
    std::vector<SettingInForce> each;  // one for every setting, in the table's order
    std::string file_path;             // the settings file read, empty when none
    std::vector<UnknownLine> unknown;  // its lines that name no setting

    const SettingInForce& of(SettingId id) const { return each[static_cast<std::size_t>(id)]; }
    // How the user gave the setting: "--fps", "ZAPNIK_FPS", "FILE:3: fps"; for a default,
    // its option.
    std::string name_of(SettingId id) const;
    // Whether this run asked for the setting, by an option or the environment.
    bool asked(SettingId id) const { return of(id).origin == Origin::option || of(id).origin == Origin::environment; }
};

// Takes every setting from the first of options, environment and file that gives it, and
// checks it. On a bad value, returns nothing and says why in error, naming the option, the
// variable, or the file and line.
std::optional<ResolvedSettings> resolve_settings(const OptionValues& options, const Lookup& environment,
                                                 const SettingsFile& file, std::string& error);

// The same without a settings file: from options where given, else through lookup.
std::optional<Settings> read_settings(const Lookup& lookup, std::string& error, const OptionValues& options = {});

// The process environment as a Lookup.
Lookup environment_lookup();

// The message for value, refused by info's apply (why: its own reason, else empty), where
// name is how the user gave it ("--fps", "ZAPNIK_FPS", "zapnik.conf:3: fps").
std::string bad_value_message(const std::string& name, const std::string& value, const SettingInfo& info,
                              const std::string& why);

}  // namespace pc
