// The settings file, zapnik.conf: where it is, reading it, the settings in force written
// as one (--print-config, --save-config) and saving it. Its lines are "name = value" with
// the options' names (fps = 30); a line whose first character that is not a blank is # is
// a comment, and blank lines are left out. Blanks around the name and the value are not
// part of them. A name may be given once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/settings/setting_sources.h"

namespace pc {

// $XDG_CONFIG_HOME/zapnik/zapnik.conf, else ~/.config/zapnik/zapnik.conf (a relative
// XDG_CONFIG_HOME counts as unset); empty when neither that nor HOME is set. On Windows:
// windows_settings_path.
std::string default_settings_path(const Lookup& environment);

// %APPDATA%\zapnik\zapnik.conf, Windows' place for a user's settings; empty when APPDATA is
// not set.
std::string windows_settings_path(const Lookup& environment);

// Checks text, the settings file at path, line by line; a byte-order mark at its start is
// left out. On a line that is not "name = value", a setting given twice, or a bad value:
// nothing, and error names the file, the line and the setting. A name that is no setting
// of this version is no error: its line is kept in the result's unknown lines.
std::optional<SettingsFile> parse_settings_file(std::string_view text, const std::string& path, std::string& error);

// Whether a line of the file can hold text as a value as it is: no control characters and
// no blanks at its ends, which reading leaves out.
bool holds_as_value(std::string_view text);

// The one line that says an unknown line was left out: file, line and name.
std::string unknown_line_note(const std::string& path, const UnknownLine& line);

// Reads and checks the settings file at path. A file that is missing is no file (an empty
// path in the result) when it may be missing, else refused like one that cannot be read.
std::optional<SettingsFile> read_settings_file(const std::string& path, bool may_be_missing, std::string& error);

// The settings in force written as a settings file: for --print-config, every setting as
// it is now; for --save-config, only the preferences given in some way, the defaults and
// the settings of one run staying comments, so that they follow the program's defaults.
enum class ConfigText { in_force, kept };

// A settings file that gives back resolved's settings (in_force: all of them; kept: the
// preferences) when it is read. Each setting has a comment: what it is and where its value
// came from.
std::string settings_file_text(const ResolvedSettings& resolved, ConfigText form);

// Writes text to path, which happens only when the user asks (--save-config), making its
// folder when missing. The file is written beside it under a name of its own and then put
// in its place, so that a failure leaves the old file whole and savers at the same time
// each put a whole file there. A symbolic link stays and its target is replaced; a
// dangling one gets its target made. A path that leads to anything but a regular file (a
// device, a FIFO, a folder) is refused and left as it is. False with the reason in error.
bool save_settings_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace pc
