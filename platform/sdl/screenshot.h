// Screenshots of the window: PNG files with numbered names in the current folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The first of zapnik-001.png, zapnik-002.png, ... that does not exist yet in folder.
std::string next_screenshot_name(const std::string& folder = ".");

// Writes width x height pixels of 8-bit red, green, blue as an RGB PNG.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                   std::string& error);

}  // namespace pc
