/*
 * Copies the screen's pixels, width times height of them, and the colours its palette gives in the
 * current mode into an indexed picture, then passes on write_indexed_png's result.
 */
#include "pc/formats/screen_png.h"

#include "pc/formats/png/indexed_png.h"
#include "pc/hardware/video/colours.h"

namespace pc {

bool write_snapshot(const Screen& screen, const std::string& path, std::string& error)
{
    IndexedImage image;
    image.width = screen.width();
    image.height = screen.height();
    image.pixels.assign(screen.pixels(), screen.pixels() + static_cast<std::size_t>(image.width) * image.height);
    image.palette = palette_rgb(screen.mode(), screen.palette());
    return write_indexed_png(path, image, error);
}

}  // namespace pc
