/*
 * Fixed switches, with no state, tie each adapter to its one starting mode and to its name;
 * adapter_from_name and adapter_name are inverses over the five names, so a new adapter needs a
 * line in all three functions.
 */
#include "pc/hardware/video/adapter.h"

namespace pc {
namespace {

// Entry 6 is 20, bits 4 and 2, which ega_rgb shows as AA 55 00, brown; 56 to 63 set all three
// secondary bits, which makes the upper eight bright.
constexpr std::array<uint8_t, 16> kColourPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// Bit 4 brightens the upper eight. Entry 6 stays 6 because two_hundred_line_rgb makes the brown
// itself.
constexpr std::array<uint8_t, 16> kTwoHundredLinePalette = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23};
// A monochrome display has black, normal video (bit 3) and intense video (bits 3 and 4).
constexpr std::array<uint8_t, 16> kMonochromePalette = {0, 8, 8, 8, 8, 8, 8, 8, 24, 24, 24, 24, 24, 24, 24, 24};

}  // namespace

std::optional<GraphicsMode> detected_mode(Adapter adapter)
{
    switch (adapter) {
    case Adapter::vga: return GraphicsMode{480, 9, 2, false, false, kColourPalette};
    case Adapter::ega: return GraphicsMode{350, 3, 1, false, false, kColourPalette};
    case Adapter::ega_200: return GraphicsMode{200, 3, 0, false, true, kTwoHundredLinePalette};
    case Adapter::ega_mono: return GraphicsMode{350, 5, 3, true, false, kMonochromePalette};
    case Adapter::none: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Adapter> adapter_from_name(std::string_view name)
{
    if (name == "vga") return Adapter::vga;
    if (name == "ega") return Adapter::ega;
    if (name == "ega-200") return Adapter::ega_200;
    if (name == "ega-mono") return Adapter::ega_mono;
    if (name == "none") return Adapter::none;
    return std::nullopt;
}

const char* adapter_name(Adapter adapter)
{
    switch (adapter) {
    case Adapter::vga: return "vga";
    case Adapter::ega: return "ega";
    case Adapter::ega_200: return "ega-200";
    case Adapter::ega_mono: return "ega-mono";
    case Adapter::none: return "none";
    }
    return "none";
}

}  // namespace pc
