#include "pc/formats/png/stb_png.h"

#include <algorithm>
#include <memory>

#include "pc/formats/png/png_chunks.h"

// stb's code lives in this file alone, kept to itself (static), PNG and memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace pc {
namespace {

// stb's compressor at its default effort (its scale is 5-16; more gains less than 1 %).
constexpr int kDeflateQuality = 8;

struct StbFree {
    void operator()(unsigned char* p) const { STBIW_FREE(p); }
};

std::string zlib_stream(const std::string& data)
{
    int length = 0;
    std::unique_ptr<unsigned char, StbFree> z(
        stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                           static_cast<int>(data.size()), &length, kDeflateQuality));
    return z ? std::string(reinterpret_cast<const char*>(z.get()), static_cast<std::size_t>(length)) : std::string();
}

// Each row after its filter byte (none), packed at depth bits a pixel, high bits first.
std::string filtered_rows(int width, int height, int bytes_per_pixel, int depth, const std::vector<uint8_t>& pixels)
{
    const std::size_t row_bytes = depth == 8 ? static_cast<std::size_t>(width) * bytes_per_pixel
                                             : (static_cast<std::size_t>(width) * depth + 7) / 8;
    std::string rows((row_bytes + 1) * height, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = &rows[(row_bytes + 1) * y + 1];
        const uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * width * bytes_per_pixel;
        if (depth == 8) {
            std::copy(from, from + row_bytes, row);
            continue;
        }
        for (int x = 0; x < width; ++x) row[x / 2] = static_cast<char>(row[x / 2] | from[x] << (x % 2 ? 0 : 4));
    }
    return rows;
}

}  // namespace

std::string stb_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixels,
                    const std::vector<Rgb>& palette)
{
    const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
    const bool nibbles = colour_type == 3 && palette.size() <= 16 &&
                         std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p < 16; });
    const int depth = nibbles ? 4 : 8;
    std::string out = png_file_start(width, height, depth, colour_type, palette);
    put_png_chunk(out, "IDAT", zlib_stream(filtered_rows(width, height, channels, depth, pixels)));
    put_png_chunk(out, "IEND", "");
    return out;
}

namespace {

struct StbImageFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

bool checksum_passes(const PngChunk& chunk)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)chunk;
    return true;  // a fuzzer's changed bytes would almost never pass the checksums
#else
    return chunk.crc_ok;
#endif
}

}  // namespace

PngRead stb_read_png(std::string_view file, PngImage& image, std::string& error)
{
    std::vector<PngChunk> chunks;
    bool not_png = false;
    if (!png_chunks(file, chunks, not_png, error)) return not_png ? PngRead::not_png : PngRead::unusable;
    if (chunks.front().type != "IHDR" || chunks.front().data.size() != 13) {
        error = "IHDR: missing or damaged";
        return PngRead::unusable;
    }
    const std::string_view header = chunks.front().data;
    const uint32_t width = png_u32(header, 0), height = png_u32(header, 4);
    const int depth = static_cast<uint8_t>(header[8]), colour_type = static_cast<uint8_t>(header[9]);
    if (static_cast<long long>(width) * height > max_png_pixels) {
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return PngRead::unusable;
    }
    const bool indexed = colour_type == 3;

    // stb decodes a palette file to its colours; it is given one whose palette entry i is
    // (i, i, i), so each pixel's red is its index. The real palette and opacities are read
    // here.
    PngImage result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.indexed = indexed;
    std::string given(kPngSignature);
    for (const PngChunk& chunk : chunks) {
        if (!checksum_passes(chunk)) {
            if (chunk.type[0] & 0x20) continue;  // ancillary: left out, as libpng does
            error = std::string(chunk.type) + ": CRC error";
            return PngRead::unusable;
        }
        if (indexed && chunk.type == "PLTE") {
            for (std::size_t i = 0; i + 2 < chunk.data.size(); i += 3)
                result.palette.push_back(Rgb{static_cast<uint8_t>(chunk.data[i]),
                                             static_cast<uint8_t>(chunk.data[i + 1]),
                                             static_cast<uint8_t>(chunk.data[i + 2])});
            std::string identity;
            for (int i = 0; i < (1 << std::min(depth, 8)); ++i)
                identity += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i)};
            put_png_chunk(given, "PLTE", identity);
        } else if (indexed && chunk.type == "tRNS") {
            result.palette_alpha.assign(chunk.data.begin(), chunk.data.end());
        } else if (chunk.type == "IDAT" && chunk.data.empty()) {
            // An empty data chunk adds nothing to the rows; stb, given one first, would copy
            // zero bytes to a buffer it has not yet made.
        } else {
            put_png_chunk(given, chunk.type, chunk.data);
        }
    }

    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, StbImageFree> pixels(
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(given.data()), static_cast<int>(given.size()), &w,
                              &h, &channels, 4));
    if (!pixels) {
        error = stbi_failure_reason();
        return PngRead::unusable;
    }
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (indexed) {
        result.palette_alpha.resize(std::min(result.palette_alpha.size(), result.palette.size()));
        result.palette_alpha.resize(result.palette.size(), 255);
        result.indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) result.indices[i] = pixels.get()[4 * i];
    } else {
        result.colours.resize(count);
        result.alpha.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* p = pixels.get() + 4 * i;
            result.colours[i] = Rgb{p[0], p[1], p[2]};
            result.alpha[i] = p[3];
        }
    }
    image = std::move(result);
    return PngRead::ok;
}

}  // namespace pc
