// The window's icon: the desktop icon's picture, made at build time from the bug sprite.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct WindowIcon {
    int width;
    int height;
    std::vector<uint8_t> rgba;  // row-major red, green, blue, opacity
};

extern const WindowIcon kWindowIcon;

}  // namespace pc
