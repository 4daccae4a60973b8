/*
 * Splits packed video colours into three planes, inside the changed rectangles only, two rows and
 * two columns at a time, so that each step fills four Y' bytes and one each of Cb and Cr.
 */
#include "pc/formats/video/video_picture.h"

#include <algorithm>
#include <cstddef>

namespace pc {

void to_planes(const uint32_t* pixels, int pitch, int width, int height, std::span<const Rect> changed,
               const VideoPlanes& planes)
{
    for (const Rect& r : changed) {
        // Clipped, then grown outwards to even edges: x 3 with w 2 becomes 2 to 6. The even width
        // keeps the rounded end inside the picture, and a rectangle wholly outside leaves the
        // loops nothing to do.
        const int x0 = std::max(r.x, 0) & ~1, x1 = (std::min(r.x + r.w, width) + 1) & ~1;
        const int y0 = std::max(r.y, 0) & ~1, y1 = (std::min(r.y + r.h, height) + 1) & ~1;
        for (int y = y0; y < y1; y += 2) {
            const uint32_t* top = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            const uint32_t* bottom = top + pitch;
            uint8_t* luma_top = planes.data[0] + static_cast<std::ptrdiff_t>(y) * planes.stride[0];
            uint8_t* luma_bottom = luma_top + planes.stride[0];
            uint8_t* cb = planes.data[1] + static_cast<std::ptrdiff_t>(y / 2) * planes.stride[1];
            uint8_t* cr = planes.data[2] + static_cast<std::ptrdiff_t>(y / 2) * planes.stride[2];
            for (int x = x0; x < x1; x += 2) {
                const uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
                luma_top[x] = static_cast<uint8_t>(a >> 8);
                luma_top[x + 1] = static_cast<uint8_t>(b >> 8);
                luma_bottom[x] = static_cast<uint8_t>(c >> 8);
                luma_bottom[x + 1] = static_cast<uint8_t>(d >> 8);
                // Adding 2 before the shift rounds to the nearest: 16, 16, 16 and 18 give 68 >> 2
                // = 17.
                cb[x / 2] = static_cast<uint8_t>(((a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF) + 2) >> 2);
                cr[x / 2] = static_cast<uint8_t>(
                    ((a >> 16 & 0xFF) + (b >> 16 & 0xFF) + (c >> 16 & 0xFF) + (d >> 16 & 0xFF) + 2) >> 2);
            }
        }
    }
}

}  // namespace pc
