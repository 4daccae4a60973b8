// Test pictures in the data-file layout, made from a colour function; written here from the
// layout's definition so that the tests do not share the code under test.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_pictures {

// colour(c, r) gives the colour number 0-15 of column c, row r.
inline std::vector<uint8_t> make_picture(int width, int height, const std::function<int(int, int)>& colour)
{
    const int plane_row = (width + 7) / 8;
    std::vector<uint8_t> bytes(4 + 4 * static_cast<std::size_t>(plane_row) * height, 0);
    bytes[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    bytes[1] = static_cast<uint8_t>((width - 1) >> 8);
    bytes[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    bytes[3] = static_cast<uint8_t>((height - 1) >> 8);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int p = 0; p < 4; ++p)
                if ((colour(c, r) >> p) & 1)
                    bytes[4 + static_cast<std::size_t>(4 * r + 3 - p) * plane_row + c / 8] |=
                        static_cast<uint8_t>(0x80 >> (c % 8));
    return bytes;
}

inline std::vector<uint8_t> solid_picture(int width, int height, int colour)
{
    return make_picture(width, height, [colour](int, int) { return colour; });
}

}  // namespace testing_pictures
