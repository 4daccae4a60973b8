// Names for the window's screenshots: numbered PNG files in the current folder.
#pragma once

#include <string>

namespace pc {

// The first of zapnik-001.png, zapnik-002.png, ... that does not exist yet in folder.
std::string next_screenshot_name(const std::string& folder = ".");

}  // namespace pc
