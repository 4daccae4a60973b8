// The window's screenshots: the picture as the window shows it, as numbered PNG files in
// the screenshot folder.
#pragma once

#include <string>

#include "pc/render/presenter.h"
#include "pc/settings/setting_sources.h"

namespace pc {

// The first of zapnik-001.png, zapnik-002.png, ... (or of another extension) that does not
// exist yet in folder.
std::string next_screenshot_name(const std::string& folder = ".", const char* extension = "png");

// The user's pictures folder, by xdg-user-dir's rules: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures.
std::string pictures_folder(const Lookup& environment);

// The user's videos folder, by the same rules: XDG_VIDEOS_DIR, else ~/Videos.
std::string videos_folder(const Lookup& environment);

// The screenshot folder: the setting's when given, else the pictures folder.
std::string screenshot_folder(const Settings& settings, const Lookup& environment);

// Writes frame as a window_w x window_h window shows it in look (its 4:3 area, at that size,
// without the bars) under the next free name in folder, made when missing. Says on standard
// error where, or why not, and gives the same as one line for the window.
std::string save_screenshot(const Frame& frame, int window_w, int window_h, const std::string& folder,
                            Look look = Look::sharp);

}  // namespace pc
