/*
 * Converts between one byte a pixel and four one-bit planes a row. encode_picture and
 * decode_picture find a plane row with the same formula, so a change to one must be made in the
 * other. Both finish their checks before touching the result, so a failure sets only error.
 */
#include "pc/hardware/video/picture_layout.h"

namespace pc {

bool encode_picture(const Picture& picture, std::vector<uint8_t>& bytes, std::string& error)
{
    const int w = picture.width;
    const int h = picture.height;
    // Checked first so that the sizes computed below are positive and each side less one fits its
    // 16-bit word.
    if (w < 1 || w > kMaxPictureSide || h < 1 || h > kMaxPictureSide) {
        error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels cannot be stored: each side must be 1 to " + std::to_string(kMaxPictureSide);
        return false;
    }
    if (picture.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        error = "the pixel count does not match the picture's size";
        return false;
    }
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Four planes hold four bits, so a larger number would lose its upper ones. In a picture
        // 100 wide, index 205 is reported as pixel (5, 2).
        if (picture.pixels[i] > 15) {
            error = "pixel (" + std::to_string(i % w) + ", " + std::to_string(i / w) + ") has colour number " +
                    std::to_string(picture.pixels[i]) + "; a picture holds colour numbers 0 to 15";
            return false;
        }
    }

    const std::size_t row_bytes = plane_row_bytes(w);
    // The zero fill matters: the loop below only sets bits. A 10 x 2 picture takes 4 + 4 * 2 * 2 =
    // 20 bytes.
    bytes.assign(picture_bytes(w, h), 0);
    // A width of 640 is stored as 639, 0x027F: bytes 7F 02.
    bytes[0] = static_cast<uint8_t>((w - 1) & 0xFF);
    bytes[1] = static_cast<uint8_t>((w - 1) >> 8);
    bytes[2] = static_cast<uint8_t>((h - 1) & 0xFF);
    bytes[3] = static_cast<uint8_t>((h - 1) >> 8);
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(r) * w;
        for (int p = 0; p < 4; ++p) {
            // At 10 pixels wide, plane 0 of row 1 is plane row 4 + 3 - 0 = 7 and starts at byte 4
            // + 7 * 2 = 18.
            uint8_t* plane = bytes.data() + kPictureHeaderBytes + (4 * static_cast<std::size_t>(r) + 3 - p) * row_bytes;
            for (int c = 0; c < w; ++c)
                if ((row[c] >> p) & 1) plane[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
    }
    return true;
}

bool decode_picture(std::span<const uint8_t> bytes, Picture& picture, std::string& error)
{
    int w = 0;
    int h = 0;
    if (!read_picture_size(bytes, w, h)) {
        error = std::to_string(bytes.size()) + " bytes are too few for a picture header (4 bytes)";
        return false;
    }
    const std::size_t needed = picture_bytes(w, h);
    // Once this passes, every plane read below lies inside bytes.
    if (bytes.size() < needed) {
        error = "a " + std::to_string(w) + " x " + std::to_string(h) + " picture needs " + std::to_string(needed) +
                " bytes but there are only " + std::to_string(bytes.size());
        return false;
    }

    const std::size_t row_bytes = plane_row_bytes(w);
    Picture out;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
        uint8_t* row = out.pixels.data() + static_cast<std::size_t>(r) * w;
        // Each plane adds its own bit to the pixels: colour 10 comes from planes 3 and 1.
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane =
                bytes.data() + kPictureHeaderBytes + (4 * static_cast<std::size_t>(r) + 3 - p) * row_bytes;
            for (int c = 0; c < w; ++c)
                if (plane[c / 8] & (0x80 >> (c % 8))) row[c] |= static_cast<uint8_t>(1 << p);
        }
    }
    picture = std::move(out);
    return true;
}

}  // namespace pc
