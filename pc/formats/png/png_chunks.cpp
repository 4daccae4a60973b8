/*
 * Builds and takes apart the frame of PNG files, in which each chunk is a length, a type, data and
 * a CRC. To write, a caller starts with png_file_start, appends to the same string with
 * put_png_chunk and passes the whole to write_png_bytes. To read, png_chunks splits a file into
 * views, so the file's bytes must outlive the chunks.
 */
#include "pc/formats/png/png_chunks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/crc32.h"
#include "util/output_file.h"
#include "util/shown_text.h"

namespace pc {

void put_png_u32(std::string& out, uint32_t v)
{
    // The shifts are 24, 16, 8 and 0, so 258 goes out as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t png_u32(std::string_view bytes, std::size_t at)
{
    uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed. The
    // caller makes sure that four bytes exist from at on.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

void put_png_chunk(std::string& out, std::string_view type, std::string_view data)
{
    put_png_u32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.append(type.substr(0, 4));
    out.append(data);
    put_png_u32(out, crc32(std::string_view(out).substr(start)));
}

std::string png_file_start(int width, int height, int bit_depth, int colour_type, const std::vector<Rgb>& palette)
{
    std::string out(kPngSignature);
    std::string header;
    put_png_u32(header, static_cast<uint32_t>(width));
    put_png_u32(header, static_cast<uint32_t>(height));
    header += {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0, 0};
    put_png_chunk(out, "IHDR", header);
    if (colour_type == 3) {
        std::string colours;
        for (const Rgb& c : palette)
            colours += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        put_png_chunk(out, "PLTE", colours);
    }
    return out;
}

bool write_png_bytes(const std::string& path, const std::string& bytes, std::string& error)
{
    std::FILE* file = open_output_stream(path, error);
    if (file == nullptr) {
        error = "cannot write " + shown_text(path) + ": " + error;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that a short write does not skip it.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + shown_text(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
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
        // A chunk without data still takes 12 bytes: length, type and checksum. at never passes
        // the file's end, so the subtraction cannot wrap.
        if (file.size() - at < 12) {
            error = "the file ends before its last chunk";
            return false;
        }
        const uint32_t length = png_u32(file, at);
        // Compared with what is left rather than added to at, so a huge length cannot wrap round
        // and pass.
        if (length > file.size() - at - 12) {
            error = "the file ends inside a chunk";
            return false;
        }
        const std::string_view typed = file.substr(at + 4, 4 + length);
        // With a length of 5, type and data are the 9 bytes from at + 4 and the checksum starts at
        // at + 13. A wrong checksum is only noted; the caller decides what it means.
        PngChunk chunk{typed.substr(0, 4), typed.substr(4), crc32(typed) == png_u32(file, at + 8 + length)};
        chunks.push_back(chunk);
        at += 12 + length;
        // Bytes after IEND are not looked at. Success means at least one chunk, which stb_read_png
        // relies on when it takes the first.
        if (chunk.type == "IEND") return true;
    }
}

}  // namespace pc
