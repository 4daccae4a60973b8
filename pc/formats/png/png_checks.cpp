/*
 * Tests a 16-colour picture before it is written and words the first thing found wrong with it;
 * the later tests rely on the sizes having been found positive.
 */
#include "pc/formats/png/png_checks.h"

namespace pc {

std::string indexed_png_fault(const IndexedImage& image)
{
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0) return "the picture has no pixels";
    if (static_cast<long long>(count) > max_png_pixels)
        return "a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
               " pixels is larger than " + std::to_string(max_png_pixels) + " pixels";
    if (image.pixels.size() != count) return "pixel count does not match the picture's size";
    // The index runs along each row in turn: at width 320, i = 325 is pixel (5, 1).
    for (std::size_t i = 0; i < count; ++i)
        if (image.pixels[i] > 15)
            return "pixel (" + std::to_string(i % image.width) + ", " + std::to_string(i / image.width) +
                   ") has colour number " + std::to_string(image.pixels[i]) + ", above 15";
    return {};
}

}  // namespace pc
