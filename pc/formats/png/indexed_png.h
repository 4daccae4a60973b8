// PNG files through libpng: indexed pictures whose pixels are colour numbers 0-15, and a
// reader that also takes true-colour and grey files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/hardware/video/colours.h"

namespace pc {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major colour numbers, width * height
    std::array<Rgb, 16> palette{};
};

// Writes image as an 8-bit (or smaller) indexed PNG with a 16-entry palette.
// On failure returns false and says why in error.
bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string& error);

// Writes width x height pixels of 8-bit red, green, blue as an RGB PNG.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error);

// Writes width x height pixels of 8-bit red, green, blue, opacity as an RGBA PNG.
bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                    std::string& error);

// A PNG file as read. An indexed (palette) file keeps its palette indices as they are
// stored; any other file is given as one colour and one opacity per pixel.
struct PngImage {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;        // indexed: row-major palette indices, width * height
    std::vector<Rgb> palette;            // indexed: the file's palette, as many entries as it has
    std::vector<uint8_t> palette_alpha;  // indexed: each entry's opacity (tRNS), 255 where none
    std::vector<Rgb> colours;            // otherwise: row-major colours (grey as r = g = b)
    std::vector<uint8_t> alpha;          // otherwise: row-major opacity, 255 where the file has none
};

// The largest picture read_png and write_indexed_png take, in pixels; larger ones are refused.
inline constexpr long long max_png_pixels = 1LL << 24;

// Reads a PNG file of any colour type and bit depth. On failure returns false and says
// why in error (a file that cannot be opened, one that is not a PNG, a damaged one).
bool read_png(const std::string& path, PngImage& image, std::string& error);

}  // namespace pc
