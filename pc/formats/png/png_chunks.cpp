#include "pc/formats/png/png_chunks.h"

#include "util/crc32.h"

namespace pc {

void put_png_u32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t png_u32(std::string_view bytes, std::size_t at)
{
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

void append_png_chunk(std::string& out, std::string_view type, std::string_view data)
{
    put_png_u32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out += type;
    out += data;
    put_png_u32(out, crc32(std::string_view(out).substr(start)));
}

bool png_chunks(std::string_view file, std::vector<PngChunk>& chunks, bool& not_png, std::string& error)
{
    chunks.clear();
    not_png = file.substr(0, kPngSignature.size()) != kPngSignature;
    if (not_png) {
        error = "not a PNG file";
        return false;
    }
    std::size_t at = kPngSignature.size();
    for (;;) {
        if (file.size() - at < 12) {
            error = "the file ends before its last chunk";
            return false;
        }
        const uint32_t length = png_u32(file, at);
        if (length > file.size() - at - 12) {
            error = "the file ends inside a chunk";
            return false;
        }
        const std::string_view typed = file.substr(at + 4, 4 + length);
        PngChunk chunk{typed.substr(0, 4), typed.substr(4), crc32(typed) == png_u32(file, at + 8 + length)};
        chunks.push_back(chunk);
        at += 12 + length;
        if (chunk.type == "IEND") return true;
    }
}

}  // namespace pc
