// The picture tool: makes data files from indexed PNG pictures and shows them again.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "pc/formats/png/indexed_png.h"
#include "pc/hardware/video/adapter.h"
#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/picture_layout.h"

namespace zapnik {

// The tool works on the data files' pictures as the machine's models lay them out.
using pc::decode_picture;
using pc::encode_picture;
using pc::Picture;
using pc::picture_bytes;
using pc::read_picture_size;

// The backdrop is put at x = 150 on a 640-pixel screen and is left out whole when it
// reaches past the right edge.
inline constexpr int kBackdropX = 150;
inline constexpr int kBackdropMaxWidth = pc::kModeWidth - kBackdropX;

// The colours that colour numbers 0-15 show in the 480-line mode before any palette change.
std::array<pc::Rgb, 16> default_colours();

// Colour numbers from a PNG: an indexed file's pixel values as they are, or for any other
// file the default colour that each pixel matches exactly. Fails naming the first pixel
// that is above 15, not opaque, or not one of the default colours.
bool picture_from_png(const pc::PngImage& png, Picture& picture, std::string& error);

// Runs the tool on its arguments (without the program's name), reporting to out and
// complaining to err; gives the exit status: 0 done, 1 bad input, 2 bad command line.
int run_image_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zapnik
