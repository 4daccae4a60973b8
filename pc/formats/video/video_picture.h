// A video's picture as its encoders take it: Y'CbCr colours of BT.709 in the studio range,
// and the picture's pixels of those colours put into planes of Y', Cb and Cr at half the
// width and height (4:2:0), each 2 x 2 square's chroma their mean. The native video module
// and the page's encoder both take their pictures so.
#pragma once

#include <cstdint>
#include <span>

#include "util/rect.h"

namespace pc {

// A colour as the video holds it: Y' 16-235, Cb and Cr 16-240, as the files are marked. A
// picture's pixels hold one each as cr << 16 | y << 8 | cb, where the presenter puts red,
// green and blue (it mixes the colours channel by channel, as well in these, so that the
// conversion is worked out for the 16 colours alone).
struct VideoColour {
    uint8_t y, cb, cr;
    bool operator==(const VideoColour&) const = default;
};

// The video colour of an sRGB colour (each channel 0-255).
constexpr VideoColour video_colour(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    const double y = (kr * r + kg * g + kb * b) / 255;
    const double cb = (b / 255.0 - y) / (2 * (1 - kb));
    const double cr = (r / 255.0 - y) / (2 * (1 - kr));
    const auto level = [](double v) { return static_cast<uint8_t>(v + 0.5); };
    return VideoColour{level(16 + 219 * y), level(128 + 224 * cb), level(128 + 224 * cr)};
}

// Y', Cb and Cr planes, each row its stride of bytes after the one before.
struct VideoPlanes {
    uint8_t* data[3] = {};
    int stride[3] = {};
};

// The rectangles changed of a picture of width x height pixels (rows pitch pixels apart),
// into planes: whole 2 x 2 squares, so that a rectangle at an odd place takes its
// neighbour's half too. width and height are even.
void to_planes(const uint32_t* pixels, int pitch, int width, int height, std::span<const Rect> changed,
               const VideoPlanes& planes);

}  // namespace pc
