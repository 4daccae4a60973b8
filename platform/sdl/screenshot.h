// Where the window's screenshots go: numbered PNG files in the screenshot folder.
#pragma once

#include <string>

#include "platform/settings.h"

namespace pc {

// The first of zapnik-001.png, zapnik-002.png, ... that does not exist yet in folder.
std::string next_screenshot_name(const std::string& folder = ".");

// The user's pictures folder, by xdg-user-dir's rules: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures.
std::string pictures_folder(const Lookup& environment);

// The screenshot folder: the setting's when given, else the pictures folder.
std::string screenshot_folder(const Settings& settings, const Lookup& environment);

}  // namespace pc
