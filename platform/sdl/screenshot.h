// The window's screenshots: the picture as the window shows it, as numbered PNG files in
// the current folder.
#pragma once

#include <string>

#include "platform/models/presenter.h"

namespace pc {

// The first of zapnik-001.png, zapnik-002.png, ... that does not exist yet in folder.
std::string next_screenshot_name(const std::string& folder = ".");

// Writes frame as a window_w x window_h window shows it (its 4:3 area, at that size, without
// the bars) under the next free name, and says on standard error where, or why not.
void save_screenshot(const Frame& frame, int window_w, int window_h);

}  // namespace pc
