/*
 * Each decoder turns the bits of one palette value into 8-bit channels; mode_rgb picks the decoder
 * by the mode's flags, monochrome first, and palette_rgb runs it over 16 entries.
 */
#include "pc/hardware/video/colours.h"

namespace pc {

Rgb ega_rgb(uint8_t value)
{
    // Both bits together give 0xAA + 0x55 = 0xFF, so the sum fits a byte. Value 20 has bits 2 and
    // 4: red AA, green 55, blue 0.
    auto channel = [value](int primary, int secondary) {
        return static_cast<uint8_t>(((value >> primary) & 1) * 0xAA + ((value >> secondary) & 1) * 0x55);
    };
    return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

Rgb two_hundred_line_rgb(uint8_t value)
{
    const uint8_t boost = (value & 0x10) ? 0x55 : 0;
    Rgb c{static_cast<uint8_t>(((value >> 2) & 1) * 0xAA + boost),
          static_cast<uint8_t>(((value >> 1) & 1) * 0xAA + boost), static_cast<uint8_t>((value & 1) * 0xAA + boost)};
    // The mask keeps the intensity bit, so 0x16 stays bright yellow (FF FF 55) while 0x06 becomes
    // AA 55 00.
    if ((value & 0x17) == 0x06) c.g = 0x55;  // the monitor turns dark yellow into brown
    return c;
}

Rgb monochrome_rgb(uint8_t value)
{
    const uint8_t level = static_cast<uint8_t>(((value >> 3) & 1) * 0xAA + ((value >> 4) & 1) * 0x55);
    return Rgb{level, level, level};
}

Rgb mode_rgb(const GraphicsMode& mode, uint8_t value)
{
    if (mode.monochrome) return monochrome_rgb(value);
    if (mode.two_hundred_lines) return two_hundred_line_rgb(value);
    return ega_rgb(value);
}

std::array<Rgb, 16> palette_rgb(const GraphicsMode& mode, const std::array<uint8_t, 16>& palette)
{
    std::array<Rgb, 16> out{};
    for (std::size_t i = 0; i < 16; ++i) out[i] = mode_rgb(mode, palette[i]);
    return out;
}

}  // namespace pc
