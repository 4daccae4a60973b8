// What the monitor shows for an EGA colour value.
#pragma once

#include <array>
#include <cstdint>

#include "pc/hardware/video/adapter.h"

namespace pc {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// 350- and 480-line colour displays: six bits r g b R G B; a primary bit gives 0xAA of its
// channel, a secondary bit 0x55.
Rgb ega_rgb(uint8_t value);
// 200-line displays: bit 0 blue, bit 1 green, bit 2 red, bit 4 intensity; 6 shows brown.
Rgb two_hundred_line_rgb(uint8_t value);
// Monochrome display: bit 3 video, bit 4 intensity, shown as shades of grey.
Rgb monochrome_rgb(uint8_t value);

// The colour a palette value shows in the given mode.
Rgb mode_rgb(const GraphicsMode& mode, uint8_t value);

// The 16 colours a palette shows in the given mode.
std::array<Rgb, 16> palette_rgb(const GraphicsMode& mode, const std::array<uint8_t, 16>& palette);

}  // namespace pc
