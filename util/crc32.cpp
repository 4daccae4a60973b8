/*
 * Works a byte at a time through a table holding the eight shift steps for each byte value.
 */
#include "util/crc32.h"

#include <array>

namespace pc {
namespace {

const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t so_far)
{
    // Undoes the last call's inversion; 0 becomes the all-ones start.
    uint32_t c = so_far ^ 0xFFFFFFFFu;
    for (const char byte : bytes) c = kTable[(c ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace pc
