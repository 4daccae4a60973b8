// The PNG files that the machine writes (the snapshot), for a build without libpng: the same
// calls as the libpng build, written as stored PNGs. Reading is not needed in the page.
#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/png_chunks.h"
#include "pc/formats/png/stored_png.h"

namespace pc {

bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string& error)
{
    const std::vector<Rgb> palette(image.palette.begin(), image.palette.end());
    return write_png_bytes(path, stored_png(image.width, image.height, 3, image.pixels, palette), error);
}

bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                   std::string& error)
{
    return write_png_bytes(path, stored_png(width, height, 2, rgb), error);
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                    std::string& error)
{
    return write_png_bytes(path, stored_png(width, height, 6, rgba), error);
}

bool read_png(const std::string&, PngImage&, std::string& error)
{
    error = "this build reads no PNG files";
    return false;
}

}  // namespace pc
