// PNG files without libpng, through Debian's stb headers: for builds that have no libpng,
// such as the web page's. Written in the native files' layout (palette pictures of 16
// colours at 4 bits a pixel, unfiltered rows) and compressed with stb's deflate, which
// uses fixed codes only: about 1.3 times libpng's size. Read as libpng's read_png reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/formats/png/indexed_png.h"

namespace pc {

// The bytes of a PNG file of width x height pixels. colour_type is 3 (indexed: one byte per
// pixel, a palette index, written 4-bit when the palette and the pixels fit), 2 (RGB) or 6
// (RGBA); palette is written for type 3 only.
std::string stb_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixels,
                    const std::vector<Rgb>& palette = {});

enum class PngRead { ok, not_png, unusable };

// Reads the PNG file's bytes into image as read_png does: an indexed file keeps its indices
// and palette. Critical chunks must pass their CRC (libpng's rule; ancillary ones that fail
// are left out); zlib's Adler-32 is not checked. On failure says why in error.
PngRead stb_read_png(std::string_view file, PngImage& image, std::string& error);

}  // namespace pc
