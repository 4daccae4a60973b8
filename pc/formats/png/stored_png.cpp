#include "pc/formats/png/stored_png.h"

#include <algorithm>

#include "pc/formats/png/png_chunks.h"

namespace pc {
namespace {

// The zlib stream of data in stored blocks of at most 65535 bytes.
std::string stored_zlib(const std::string& data)
{
    std::string z = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(data, at, n);
        at += n;
    } while (at < data.size());
    uint32_t a = 1, b = 0;  // Adler-32
    for (const char c : data) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    put_png_u32(z, b << 16 | a);
    return z;
}

}  // namespace

std::string stored_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette)
{
    const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
    std::string out = png_file_start(width, height, 8, colour_type, palette);
    std::string rows;
    rows.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows += '\0';  // filter: none
        rows.append(reinterpret_cast<const char*>(pixels.data()) + y * row_bytes, row_bytes);
    }
    put_png_chunk(out, "IDAT", stored_zlib(rows));
    put_png_chunk(out, "IEND", "");
    return out;
}

}  // namespace pc
