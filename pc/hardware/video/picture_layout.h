// The picture layout of the data files: two header words (width less one, height less one),
// then each pixel row as four plane rows, plane 3 first, leftmost pixel in the top bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc {

// A picture as colour numbers 0-15, row-major.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The widest and tallest picture the two 16-bit header words can describe.
inline constexpr int kMaxPictureSide = 65536;

// The header: two little-endian words.
inline constexpr std::size_t kPictureHeaderBytes = 4;

// Bytes in one plane row of a picture this wide: (width + 7) / 8.
inline std::size_t plane_row_bytes(int width) { return (static_cast<std::size_t>(width) + 7) / 8; }

// Bytes a put reads for a picture of this size: 4 + 4 * plane_row_bytes(width) * height.
inline std::size_t picture_bytes(int width, int height)
{
    return kPictureHeaderBytes + 4 * plane_row_bytes(width) * static_cast<std::size_t>(height);
}

// Width and height from the header words; false when there are fewer than 4 bytes.
inline bool read_picture_size(std::span<const uint8_t> bytes, int& width, int& height)
{
    if (bytes.size() < kPictureHeaderBytes) return false;
    width = (bytes[0] | bytes[1] << 8) + 1;
    height = (bytes[2] | bytes[3] << 8) + 1;
    return true;
}

// Lays the picture out as header and pixel rows, unused bits 0, nothing after the rows.
// Fails when a side is outside 1 to kMaxPictureSide, the pixel count does not match, or a
// pixel is above 15; error names the first bad pixel.
bool encode_picture(const Picture& picture, std::vector<uint8_t>& bytes, std::string& error);

// Reads the picture back; bytes after the pixel rows are ignored. Fails when the bytes are
// fewer than the header or than the rows that the header describes.
bool decode_picture(std::span<const uint8_t> bytes, Picture& picture, std::string& error);

}  // namespace pc
