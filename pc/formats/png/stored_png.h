// PNG files without a compression library: the picture's rows go into the file as stored
// (uncompressed) deflate blocks, which every PNG reader takes. For builds that have no
// libpng, such as the web page's; bigger files, the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/hardware/video/colours.h"

namespace pc {

// The bytes of a PNG file of width x height pixels. colour_type is 3 (indexed: one byte per
// pixel, a palette index), 2 (RGB) or 6 (RGBA); palette is written for type 3 only.
std::string stored_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette = {});

}  // namespace pc
