// The settings in force written as a settings file: for --print-config, every setting as
// it is now; for --save-config, only the preferences given in some way, the defaults and
// the settings of one run staying comments, so that they follow the program's defaults.
#pragma once

#include <string>

#include "pc/settings/setting_sources.h"

namespace pc {

enum class ConfigText { in_force, kept };

// A settings file that gives back resolved's settings (in_force: all of them; kept: the
// preferences) when it is read. Each setting has a comment: what it is and where its value
// came from.
std::string settings_file_text(const ResolvedSettings& resolved, ConfigText form);

}  // namespace pc
