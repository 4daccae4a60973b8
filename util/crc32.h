// CRC-32 as PNG, zlib and gzip compute it (the polynomial 0xEDB88320, reflected, starting
// from all ones and inverted at the end): PNG chunks' check values, and the digest of a data
// file that a recorded run keeps.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// The CRC-32 of bytes following those that gave so_far (0 for none), so that a long
// input can be taken in parts.
uint32_t crc32(std::string_view bytes, uint32_t so_far = 0);

}  // namespace pc
