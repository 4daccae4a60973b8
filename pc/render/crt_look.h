// The CRT looks' monitor: where its beam lights each row of the window, and the hue of a
// monochrome phosphor.
//
// Each source line is one sweep of the beam. Across a line the beam's brightness follows a
// cosine, brightest on the line and darkest midway to the next, as deep as the mode's
// monitor had it: a 200-line mode on its 15 kHz monitor shows clear gaps, 350 lines finer
// ones, 480 lines (31 kHz) nearly none. Each window row takes the mean of that cosine over
// the stretch of line it covers, so the lines keep their period at any size without
// beating; where a window has too few rows per line to show them (under three or so) they
// fade out rather than alias. A bright pixel's beam is wider and fills more of the gap, so
// the picture stays about as bright as with sharp pixels.
#pragma once

#include <vector>

#include "pc/hardware/video/colours.h"
#include "pc/render/crt_kernels.h"
#include "pc/render/look.h"

namespace pc {

// One window row: the source line whose beam lights it and the beam's weights there.
struct CrtRow {
    int line = 0;
    CrtWeights weights{};
};

// How dark the gaps between lines are, 0 (none) to 1 (black), on the monitor of a mode with
// this many lines shown rows_per_line window rows a line.
double scanline_depth(int lines, double rows_per_line);

// The rows of a picture lines high shown out_rows high. colour_bytes has bit i set when
// byte i of a pixel in memory holds a colour; the other bytes pass unchanged.
std::vector<CrtRow> crt_rows(int out_rows, int lines, unsigned colour_bytes);

// The colour a look shows: in the monochrome looks, its brightness in the phosphor's hue;
// otherwise the colour itself.
Rgb look_rgb(Look look, Rgb colour);

}  // namespace pc
