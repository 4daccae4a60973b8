// PNG files through zlib alone, for the build that has zlib but no libpng (the Windows
// build). The writer gives the bytes libpng writes with its default settings for a palette
// picture, so a snapshot is the same file as the libpng build's: rows unfiltered, deflate at
// zlib's default level with a window just big enough for a small picture (and the stream's
// header saying so), the stream cut into IDAT chunks of 8 KiB, no other chunks. Colour
// pictures are written unfiltered too: valid, and not libpng's bytes. The reader takes every
// colour type, bit depth and interlace a PNG file may have, as libpng's reader does here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/formats/png/indexed_png.h"

namespace pc {

// The bytes of a PNG file of width x height pixels: colour_type 3 (palette: one index a
// byte in pixels, written at bit_depth 1, 2, 4 or 8), 2 (RGB) or 6 (RGBA), these at depth 8.
std::string zlib_png(int width, int height, int colour_type, int bit_depth, const std::vector<uint8_t>& pixels,
                     const std::vector<Rgb>& palette = {});

// What the bytes of a PNG file hold, as read_png gives it; false with the reason in error
// ("not a PNG file" when the signature is not PNG's, else what is wrong).
bool read_zlib_png(std::string_view bytes, PngImage& image, std::string& error);

}  // namespace pc
