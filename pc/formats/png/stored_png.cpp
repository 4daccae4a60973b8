/*
 * Builds a whole PNG file in a string with no compressor: the rows, each behind a zero filter
 * byte, are wrapped as stored deflate blocks in one IDAT chunk. The pixels must hold width x
 * height x channels bytes, since the rows are copied without a check.
 */
#include "pc/formats/png/stored_png.h"

#include <algorithm>

#include "util/crc32.h"

namespace pc {
namespace {

void put32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out += type;
    out += data;
    put32(out, crc32(std::string_view(out).substr(start)));
}

// The zlib stream of data in stored blocks of at most 65535 bytes.
std::string stored_zlib(const std::string& data)
{
    std::string z = "\x78\x01";
    std::size_t at = 0;
    // The body runs at least once, so empty data still gets its final block. 70000 bytes make a
    // block of 65535 and a last one of 4465.
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        // Block header: the final flag with the type bits zero for stored, then the length and its
        // complement, low byte first.
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(data, at, n);
        at += n;
    } while (at < data.size());
    // The checksum is of the uncompressed bytes: for the single byte 97, a and b both become 98,
    // giving 0x00620062.
    uint32_t a = 1, b = 0;  // Adler-32
    for (const char c : data) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

}  // namespace

std::string stored_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette)
{
    const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header += {8, static_cast<char>(colour_type), 0, 0, 0};  // depth 8, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    if (colour_type == 3) {
        std::string colours;
        for (const Rgb& c : palette) colours += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        chunk(out, "PLTE", colours);
    }
    std::string rows;
    rows.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows += '\0';  // filter: none
        rows.append(reinterpret_cast<const char*>(pixels.data()) + y * row_bytes, row_bytes);
    }
    chunk(out, "IDAT", stored_zlib(rows));
    chunk(out, "IEND", "");
    return out;
}

}  // namespace pc
