// The parts of a PNG file that every writer and reader of ours shares, whatever compresses
// or inflates the rows: the signature, the header, the palette and the chunks around them
// with their checksums (util/crc32), the file written whole, and the chunks of a file read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/video/colours.h"

namespace pc {

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Appends v as four bytes, most significant first.
void put_png_u32(std::string& out, uint32_t v);
// The four bytes at at, most significant first.
uint32_t png_u32(std::string_view bytes, std::size_t at);

// Appends a chunk: its length, type (four letters), data and checksum.
void put_png_chunk(std::string& out, std::string_view type, std::string_view data);

// The signature, the header of a picture of width x height pixels of bit_depth and
// colour_type (deflate, no filter method but PNG's, not interlaced), and for colour type 3
// the palette: what comes before the picture's data.
std::string png_file_start(int width, int height, int bit_depth, int colour_type, const std::vector<Rgb>& palette = {});

// Writes bytes as the file at path (made or emptied, never waiting on a FIFO); false with
// the reason in error ("cannot write PATH: ...").
bool write_png_bytes(const std::string& path, const std::string& bytes, std::string& error);

struct PngChunk {
    std::string_view type;  // four letters; an upper-case first letter is critical
    std::string_view data;
    bool crc_ok = false;
};

// The chunks of a PNG file, up to IEND, pointing into file. False, with the reason in
// error, when the signature is not PNG's (not_png is then set) or a chunk is cut short.
bool png_chunks(std::string_view file, std::vector<PngChunk>& chunks, bool& not_png, std::string& error);

}  // namespace pc
