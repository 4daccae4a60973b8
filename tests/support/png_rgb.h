// A PNG file read as 8-bit RGB through libpng, into the X session's picture type, so that a
// screenshot of a window and a picture the program wrote compare pixel for pixel.
#pragma once

#include <png.h>

#include <filesystem>

#include "tools/harness/x_session.h"

namespace png_rgb {

inline bool read_png_rgb(const std::filesystem::path& path, xsession::Image& img)
{
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return false;
    p.format = PNG_FORMAT_RGB;
    img.width = static_cast<int>(p.width);
    img.height = static_cast<int>(p.height);
    img.rgb.resize(PNG_IMAGE_SIZE(p));
    return png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr) != 0;
}

}  // namespace png_rgb
