// A PNG file's frame, whatever writes or reads the pixels: the signature, then chunks of a
// length, a four-letter type, the data and a CRC-32 over type and data (util/crc32). Every
// writer and reader of ours that does not go through libpng frames its files here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Big-endian 32-bit numbers, as PNG stores them.
void put_png_u32(std::string& out, uint32_t value);
uint32_t png_u32(std::string_view bytes, std::size_t at);

// Appends a chunk of this type (four letters) and data to out.
void append_png_chunk(std::string& out, std::string_view type, std::string_view data);

struct PngChunk {
    std::string_view type;  // four letters; an upper-case first letter is critical
    std::string_view data;
    bool crc_ok = false;
};

// The chunks of a PNG file, up to IEND, pointing into file. False, with the reason in
// error, when the signature is not PNG's (not_png is then set) or a chunk is cut short.
bool png_chunks(std::string_view file, std::vector<PngChunk>& chunks, bool& not_png, std::string& error);

}  // namespace pc
