#include "pc/render/crt_look.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

// Rows per line below which the lines cannot be shown, and the stretch over which they
// come in above it.
constexpr double kFewestRows = 2.0;
constexpr double kFadeRows = 1.0;

// The monitors' gaps at full depth: 15 kHz (200 lines), the EGA's 21.8 kHz (350), 31 kHz.
double monitor_depth(int lines)
{
    if (lines <= 240) return 0.9;
    if (lines <= 350) return 0.6;
    return 0.15;
}

// The mean of cos(2 pi (s - 1/2)) over [s0, s1): the beam's shape across one line, line
// centres at whole numbers plus a half.
double mean_shape(double s0, double s1)
{
    const double two_pi = 2 * std::numbers::pi;
    return -(std::sin(two_pi * s1) - std::sin(two_pi * s0)) / (two_pi * (s1 - s0));
}

int8_t in_64ths(double w) { return static_cast<int8_t>(std::clamp(std::lround(w * 64), -128L, 127L)); }

}  // namespace

double scanline_depth(int lines, double rows_per_line)
{
    const double fade = std::clamp((rows_per_line - kFewestRows) / kFadeRows, 0.0, 1.0);
    return monitor_depth(lines) * fade;
}

std::vector<CrtRow> crt_rows(int out_rows, int lines, unsigned colour_bytes)
{
    std::vector<CrtRow> rows(std::max(out_rows, 0));
    if (out_rows <= 0 || lines <= 0) return rows;
    const double per_line = static_cast<double>(out_rows) / lines;
    const double depth = scanline_depth(lines, per_line);
    // A dim pixel's beam swings by depth around 1 + lift, a full one's by less around
    // 1 - lift, its top clipped at full brightness: a wide, flat beam that leaves a narrow
    // gap. Mid colours keep their brightness, white loses a little to its gaps.
    const double lift = depth / 18;
    const double wide_swing = depth * 0.28;
    for (int y = 0; y < out_rows; ++y) {
        const double s0 = y / per_line, s1 = (y + 1) / per_line;
        const double c = mean_shape(s0, s1);
        const double dark = 1 + lift + depth * c;         // weight of v for a dim pixel
        const double bright = 1 - lift + wide_swing * c;  // for a full one
        CrtRow& r = rows[y];
        r.line = std::clamp(static_cast<int>((y + 0.5) / per_line), 0, lines - 1);
        for (int b = 0; b < 4; ++b) {
            const bool colour = colour_bytes & (1u << b);
            r.weights.pair[2 * b] = colour ? in_64ths(dark) : 64;
            r.weights.pair[2 * b + 1] = colour ? in_64ths(bright - dark) : 0;
        }
    }
    return rows;
}

Rgb look_rgb(Look look, Rgb colour)
{
    Rgb phosphor{};
    if (look == Look::crt_green) phosphor = Rgb{0x33, 0xFF, 0x33};
    else if (look == Look::crt_amber) phosphor = Rgb{0xFF, 0xB0, 0x00};
    else return colour;
    const double luma = (0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b) / 255;
    auto channel = [&](uint8_t full) { return static_cast<uint8_t>(std::lround(full * luma)); };
    return Rgb{channel(phosphor.r), channel(phosphor.g), channel(phosphor.b)};
}

}  // namespace pc
