// The Windows build's PNG files through zlib alone, held to libpng here: the snapshot's bytes
// are libpng's, and every kind of file libpng writes reads back as libpng's reader reads it.
#include "pc/formats/png/zlib_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/png_chunks.h"
#include "tests/support/same_png_image.h"
#include "tests/support/test_folder.h"
#include "util/crc32.h"

namespace {

class ZlibPng : public test_folder::Test {
protected:
    std::string file_bytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

pc::IndexedImage picture(int w, int h, int kind, std::mt19937& random)
{
    pc::IndexedImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i)
        image.pixels.push_back(kind == 0 ? 0 : kind == 1 ? uint8_t((i / 7 + i / w) % 16) : uint8_t(random() % 16));
    for (int i = 0; i < 16; ++i) image.palette[i] = pc::Rgb{uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3)};
    return image;
}

// Sizes at the edges that libpng's choices turn on: the window narrowed for data up to
// 16 KiB (rows of 1 + 320 bytes: 51 rows is 16371 bytes, 52 is 16692), the stream cut every
// 8 KiB, and the screen's own sizes.
TEST_F(ZlibPng, AnIndexedPictureIsTheFileLibpngWrites)
{
    std::mt19937 random(7);
    const std::pair<int, int> sizes[] = {{1, 1},    {2, 1},    {3, 2},    {17, 5},    {640, 1},   {640, 51}, {640, 52},
                                         {2000, 1}, {1, 2000}, {123, 77}, {640, 200}, {640, 350}, {640, 480}};
    for (const auto& [w, h] : sizes)
        for (int kind = 0; kind < 3; ++kind) {
            const pc::IndexedImage image = picture(w, h, kind, random);
            std::string error;
            ASSERT_TRUE(pc::write_indexed_png(path("libpng.png"), image, error)) << error;
            const std::vector<pc::Rgb> palette(image.palette.begin(), image.palette.end());
            const std::string ours = pc::zlib_png(w, h, 3, 4, image.pixels, palette);
            EXPECT_TRUE(ours == file_bytes("libpng.png")) << w << "x" << h << " kind " << kind << ": " << ours.size()
                                                          << " bytes, libpng's " << file_bytes("libpng.png").size();
        }
}

// Writes a picture with libpng's own calls, in any colour type, depth and interlace.
void write_with_libpng(const std::string& path, int w, int h, int colour_type, int depth, bool interlaced,
                       const std::vector<uint8_t>& rows, bool key)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[3] = {0, 128, 255};
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 16; ++i) palette[i] = png_color{uint8_t(i * 16), uint8_t(200 - i), uint8_t(i * 5)};
        png_set_PLTE(png, info, palette, 1 << std::min(depth, 4));
        if (key) png_set_tRNS(png, info, alphas, std::min(3, 1 << depth), nullptr);
    } else if (key) {
        png_color_16 clear{};
        clear.gray = clear.red = 1;
        png_set_tRNS(png, info, nullptr, 0, &clear);
    }
    png_write_info(png, info);
    const std::size_t stride = rows.size() / h;
    for (int pass = 0; pass < (interlaced ? png_set_interlace_handling(png) : 1); ++pass)
        for (int y = 0; y < h; ++y) png_write_row(png, rows.data() + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Every colour type at every depth it has, plain and interlaced, with and without a clear
// colour: the zlib reader gives what the libpng reader gives.
TEST_F(ZlibPng, EveryKindOfFileReadsAsLibpngReadsIt)
{
    struct Kind {
        int colour_type, depth, channels;
    } kinds[] = {{0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {0, 8, 1}, {0, 16, 1}, {2, 8, 3}, {2, 16, 3}, {3, 1, 1},
                 {3, 2, 1}, {3, 4, 1}, {3, 8, 1}, {4, 8, 2}, {4, 16, 2}, {6, 8, 4}, {6, 16, 4}};
    std::mt19937 random(11);
    const int w = 13, h = 11;
    for (const Kind& k : kinds)
        for (const bool interlaced : {false, true})
            for (const bool key : {false, true}) {
                if (key && (k.colour_type & 4)) continue;  // an alpha channel has no clear colour
                SCOPED_TRACE(testing::Message() << "type " << k.colour_type << " depth " << k.depth
                                                << (interlaced ? " interlaced" : "") << (key ? " tRNS" : ""));
                const std::size_t stride = (static_cast<std::size_t>(w) * k.channels * k.depth + 7) / 8;
                std::vector<uint8_t> rows(stride * h);
                for (uint8_t& b : rows) b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
                if (k.colour_type == 3 && k.depth == 8)
                    for (uint8_t& b : rows) b %= 16;  // indices within the palette
                write_with_libpng(path("a.png"), w, h, k.colour_type, k.depth, interlaced, rows, key);
                pc::PngImage theirs, ours;
                std::string error;
                ASSERT_TRUE(pc::read_png(path("a.png"), theirs, error)) << error;
                ASSERT_TRUE(pc::read_zlib_png(file_bytes("a.png"), ours, error)) << error;
                expect_same_png_image(ours, theirs);
            }
}

TEST_F(ZlibPng, BadFilesAreRefusedWithAReason)
{
    std::mt19937 random(3);
    const pc::IndexedImage image = picture(40, 30, 2, random);
    const std::string good = pc::zlib_png(40, 30, 3, 4, image.pixels, {image.palette.begin(), image.palette.end()});
    std::string damaged = good;
    damaged[20] ^= 0x01;  // inside the header chunk: its checksum no longer matches
    std::string inflated_wrong = good;
    inflated_wrong[good.size() - 20] ^= 0x01;  // the picture's data (its checksum fixed below)
    {
        // The last IDAT's data and CRC end 12 bytes before the file does (IEND).
        const std::size_t idat = good.rfind("IDAT");
        const std::size_t length = static_cast<uint8_t>(good[idat - 2]) << 8 | static_cast<uint8_t>(good[idat - 1]);
        const uint32_t crc = pc::crc32(std::string_view(inflated_wrong).substr(idat, 4 + length));
        for (int i = 0; i < 4; ++i) inflated_wrong[idat + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    std::string big = pc::png_file_start(100000, 1000, 8, 0);
    pc::put_png_chunk(big, "IEND", "");
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"text", "hello\n", "not a PNG file"},
        {"empty", "", "not a PNG file"},
        {"cut short", good.substr(0, good.size() / 2), "the file ends early"},
        {"no end chunk", good.substr(0, good.size() - 12), "the file ends early"},
        {"damaged header", damaged, "checksum"},
        {"damaged data", inflated_wrong, ""},
        {"too large", big, "100000 x 1000 pixels is too large"},
    };
    for (const Case& c : cases) {
        pc::PngImage out;
        std::string error;
        EXPECT_FALSE(pc::read_zlib_png(c.bytes, out, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
