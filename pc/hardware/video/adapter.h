// The display adapters the machine can have, and the graphics mode each one starts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

enum class Adapter { vga, ega, ega_200, ega_mono, none };

// Every 16-colour mode here is this wide; they differ in their number of lines.
inline constexpr int kModeWidth = 640;

// One 16-colour graphics mode: its lines, its driver and mode numbers as the graphics
// library reports them, and the palette it starts with.
struct GraphicsMode {
    int height;
    int driver;  // 9 VGA, 3 EGA, 5 EGAMONO
    int mode;    // 2 VGAHI, 1 EGAHI, 0 EGALO, 3 EGAMONOHI
    bool monochrome;
    bool two_hundred_lines;  // the monitor reads palette values with four lines only
    std::array<uint8_t, 16> default_palette;
};

// The mode that detection picks for an adapter; none for Adapter::none.
std::optional<GraphicsMode> detected_mode(Adapter adapter);

// "vga", "ega", "ega-200", "ega-mono", "none".
std::optional<Adapter> adapter_from_name(std::string_view name);
// The name that adapter_from_name reads.
const char* adapter_name(Adapter adapter);

}  // namespace pc
