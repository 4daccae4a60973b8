// PNG files that are not indexed, written by libpng, to read as a user's pictures.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plain_png {

// format is a PNG_FORMAT_* value; pixels hold its channels row after row.
inline void write(const std::string& path, int width, int height, uint32_t format, const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    ASSERT_EQ(pixels.size(), PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << image.message;
}

}  // namespace plain_png
