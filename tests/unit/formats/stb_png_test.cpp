// The web page's PNG code (stb_png) built natively and held against libpng: what it writes
// libpng reads back, no larger than half again libpng's own file, and what it reads equals
// libpng's reading of the same file, damaged files included.
#include "pc/formats/png/stb_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <random>

#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/png_chunks.h"
#include "tests/support/same_png_image.h"
#include "tests/support/test_folder.h"

namespace {

using pc::PngImage;
using pc::Rgb;

class StbPng : public test_folder::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before a reader opens the returned path.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::string bytes_of(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// A 640 x 480 picture like the game's screen: a sky, a ground, a lamp, bugs here and there.
pc::IndexedImage screen_like()
{
    pc::IndexedImage image;
    image.width = 640;
    image.height = 480;
    image.pixels.assign(640 * 480, 1);
    // A fixed seed and the raw generator output give the same bugs on each run, so the size
    // comparison below does not vary between runs.
    std::mt19937 random(3);
    for (int y = 300; y < 480; ++y)
        for (int x = 0; x < 640; ++x) image.pixels[y * 640 + x] = (x / 7 + y / 5) % 3 == 0 ? 2 : 6;
    for (int y = 150; y < 320; ++y)
        for (int x = 300; x < 340; ++x) image.pixels[y * 640 + x] = (x + y) % 4 == 0 ? 7 : 8;
    // Bugs take indices 10 to 14, as 10 + bug % 5 starts over at the sixth. Sky, ground and lamp
    // stay below 16 too, so the picture fits in four bits a pixel.
    for (int bug = 0; bug < 9; ++bug) {
        // The largest left is 599 and the largest top 439, so a 24 x 16 bug ends at column 622 and
        // row 454 at most and needs no clipping.
        const int left = static_cast<int>(random() % 600), top = static_cast<int>(random() % 440);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                if ((x * 3 + y * 5) % 7 < 4)
                    image.pixels[(top + y) * 640 + left + x] = static_cast<uint8_t>(10 + bug % 5);
    }
    for (int i = 0; i < 16; ++i) image.palette[i] = Rgb{uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * 3)};
    return image;
}

TEST_F(StbPng, ScreenPicturesAre4BitWithinHalfAgainLibpngsSizeAndReadBackEqual)
{
    const pc::IndexedImage image = screen_like();
    std::string error;
    ASSERT_TRUE(pc::write_indexed_png(path("libpng.png"), image, error)) << error;
    const std::vector<Rgb> palette(image.palette.begin(), image.palette.end());
    const std::string ours = pc::stb_png(image.width, image.height, 3, image.pixels, palette);

    // The bit depth follows the 8-byte signature, the chunk's length and type (4 + 4) and the
    // width and height (4 + 4), which puts it at offset 24, with the colour type right after.
    EXPECT_EQ(ours[24], 4) << "bit depth";
    EXPECT_EQ(ours[25], 3) << "colour type";
    const std::size_t theirs = bytes_of("libpng.png").size();
    EXPECT_LE(ours.size(), theirs * 3 / 2) << ours.size() << " bytes, libpng's " << theirs;
    RecordProperty("ratio_percent", static_cast<int>(ours.size() * 100 / theirs));

    PngImage back;
    ASSERT_TRUE(pc::read_png(file("ours.png", ours), back, error)) << error;
    EXPECT_TRUE(back.indexed);
    EXPECT_EQ(back.indices, image.pixels);
    EXPECT_EQ(back.palette, palette);
}

TEST_F(StbPng, OddWidthsWideIndicesAndColourPicturesReadBackThroughLibpng)
{
    const std::vector<Rgb> palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PngImage image;
    std::string error;
    // Three pixels at four bits take a byte and a half, so such a row ends in padding. Code that
    // ran the rows together would get the second row, 2 1 0, wrong.
    ASSERT_TRUE(pc::read_png(file("odd.png", pc::stb_png(3, 2, 3, {0, 1, 2, 2, 1, 0}, palette)), image, error))
        << error;
    EXPECT_EQ(image.indices, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(image.palette, palette);

    // An index above 15 cannot be four bits: the file is written at eight.
    std::vector<Rgb> wide(40, Rgb{9, 9, 9});
    const std::string eight = pc::stb_png(2, 1, 3, {39, 3}, wide);
    EXPECT_EQ(eight[24], 8);
    ASSERT_TRUE(pc::read_png(file("wide.png", eight), image, error)) << error;
    EXPECT_EQ(image.indices, (std::vector<uint8_t>{39, 3}));

    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_TRUE(pc::read_png(file("rgb.png", pc::stb_png(3, 2, 2, rgb)), image, error)) << error;
    ASSERT_EQ(image.colours.size(), 6u);
    EXPECT_EQ(image.colours[1], (Rgb{0, 255, 0}));
    EXPECT_EQ(image.colours[5], (Rgb{70, 80, 90}));

    ASSERT_TRUE(pc::read_png(file("rgba.png", pc::stb_png(2, 1, 6, {1, 2, 3, 255, 4, 5, 6, 0})), image, error))
        << error;
    // The clear pixel keeps its colour: opacity is handed back apart, and is neither multiplied
    // into the colour nor a reason to blank it.
    EXPECT_EQ(image.colours[1], (Rgb{4, 5, 6}));
    EXPECT_EQ(image.alpha, (std::vector<uint8_t>{255, 0}));
}

// One kind of PNG file, written by libpng.
struct Kind {
    const char* name;
    int colour_type, depth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk: palette opacities, or the colour that is clear
    // Used for colour type 3 alone. libpng refuses a palette longer than the depth can index, so
    // the 1-bit and 2-bit kinds must lower it to 2 and 4.
    int palette_entries = 16;
};

// libpng requires its error handler not to return, hence the jump; the message is recorded first
// so that the test's output says what went wrong.
void on_error(png_structp png, png_const_charp message)
{
    ADD_FAILURE() << message;
    png_longjmp(png, 1);
}

void to_string(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// A 13 x 7 picture of that kind with varied samples; a text chunk besides.
std::string libpng_file(const Kind& kind)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, nullptr);
    png_infop info = png_create_info_struct(png);
    // Thirteen pixels are 13, 26 or 52 bits at one, two and four bits each, so rows end inside a
    // byte, and 13 x 7 is large enough for all seven Adam7 passes to hold pixels.
    const int w = 13, h = 7;
    const int channels = kind.colour_type == 2 ? 3 : kind.colour_type == 4 ? 2 : kind.colour_type == 6 ? 4 : 1;
    // Bits are rounded up to whole bytes: 13 one-bit pixels need 2 bytes, 13 RGBA pixels of 16
    // bits a sample need 104.
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * channels * kind.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(row_bytes));
    std::mt19937 random(kind.colour_type * 100 + kind.depth);
    const int max_index = kind.colour_type == 3 ? (1 << kind.depth) : 256;
    // Any byte value may appear. Below eight bits a byte packs several samples; at eight bits the
    // palette of 20 entries thereby gets indices past its end, which that kind is there to test.
    for (auto& row : rows)
        for (std::size_t i = 0; i < row_bytes; ++i)
            row[i] = static_cast<png_byte>(random() % (kind.depth < 8 ? 256 : max_index));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, to_string, nullptr);
    png_set_check_for_invalid_index(png, 0);  // indices past the palette are wanted too
    png_set_IHDR(png, info, w, h, kind.depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (int i = 0; i < kind.palette_entries; ++i)
        palette.push_back(png_color{png_byte(i * 7), png_byte(255 - i), png_byte(i * 13)});
    if (kind.colour_type == 3) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_byte> opacities = {0, 128, 255, 7};
    png_color_16 clear{};
    // The clear level comes from the first pixel, so at least one pixel matches it. The shift
    // drops nothing at depth 8; at depth 4 it would leave the high half of the byte, the leftmost
    // pixel.
    clear.gray = static_cast<png_uint_16>(rows[0][0] >> (8 - std::min(kind.depth, 8)));
    clear.red = rows[0][0];
    if (kind.transparency)
        png_set_tRNS(png, info, opacities.data(), static_cast<int>(opacities.size()),
                     kind.colour_type == 3 ? nullptr : &clear);
    png_text text{};
    // Uncompressed text is stored as a tEXt chunk, the type that the damaged-text check asks for
    // by name.
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("made by the test");
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The same file with one byte of the named chunk's data changed (its CRC now fails).
std::string damaged(const std::string& file, std::string_view type)
{
    std::vector<pc::PngChunk> chunks;
    bool not_png = false;
    std::string error;
    EXPECT_TRUE(pc::png_chunks(file, chunks, not_png, error)) << error;
    for (const pc::PngChunk& c : chunks)
        if (c.type == type) {
            std::string copy = file;
            // The chunk's data is a view into file, so the pointer difference is its offset, and
            // the same offset holds in the copy. One bit changes while the stored CRC stays, so
            // the two disagree.
            copy[static_cast<std::size_t>(c.data.data() - file.data())] ^= 0x10;
            return copy;
        }
    ADD_FAILURE() << "no " << type << " chunk";
    return file;
}

TEST_F(StbPng, ReadsEveryKindOfFileAsLibpngDoes)
{
    const Kind kinds[] = {
        {"palette 1-bit", 3, 1, false, false, 2},
        {"palette 2-bit", 3, 2, false, false, 4},
        {"palette 4-bit", 3, 4},
        {"palette 8-bit", 3, 8, false, false, 256},
        {"palette 8-bit, indices past its end", 3, 8, false, false, 20},
        {"palette 4-bit interlaced", 3, 4, true},
        {"palette with opacities", 3, 4, false, true},
        {"grey 1-bit", 0, 1},
        {"grey 2-bit", 0, 2},
        {"grey 4-bit", 0, 4},
        {"grey 8-bit", 0, 8},
        {"grey 16-bit", 0, 16},
        {"grey with a clear level", 0, 8, false, true},
        {"grey and opacity", 4, 8},
        {"RGB 8-bit", 2, 8},
        {"RGB 16-bit", 2, 16},
        {"RGB interlaced", 2, 8, true},
        {"RGBA 8-bit", 6, 8},
        {"RGBA 16-bit", 6, 16},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string bytes = libpng_file(kind);
        ASSERT_FALSE(bytes.empty());
        PngImage theirs, ours;
        std::string their_error, our_error;
        ASSERT_TRUE(pc::read_png(file("a.png", bytes), theirs, their_error)) << their_error;
        ASSERT_EQ(pc::stb_read_png(bytes, ours, our_error), pc::PngRead::ok) << our_error;
        expect_same_png_image(ours, theirs);

        // A damaged text chunk is left out by both; damaged pixels are refused by both.
        ASSERT_EQ(pc::stb_read_png(damaged(bytes, "tEXt"), ours, our_error), pc::PngRead::ok) << our_error;
        EXPECT_EQ(ours.colours, theirs.colours);
        EXPECT_EQ(ours.indices, theirs.indices);
        // The damaged pixels come last in the round because theirs and ours are handed to failing
        // reads here; neither picture is compared after this.
        EXPECT_FALSE(pc::read_png(file("b.png", damaged(bytes, "IDAT")), theirs, their_error));
        EXPECT_EQ(pc::stb_read_png(damaged(bytes, "IDAT"), ours, our_error), pc::PngRead::unusable);
        EXPECT_EQ(our_error, "IDAT: CRC error");
    }
}

// Empty data chunks are allowed anywhere among the data: first, between, last.
TEST_F(StbPng, EmptyDataChunksAreReadAsLibpngReadsThem)
{
    const std::string whole = pc::stb_png(3, 2, 3, {0, 1, 2, 2, 1, 0}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    std::vector<pc::PngChunk> chunks;
    bool not_png = false;
    std::string error;
    ASSERT_TRUE(pc::png_chunks(whole, chunks, not_png, error)) << error;
    std::string with_empty(pc::kPngSignature);
    // Each IDAT becomes five, three empty and two with data, and the other chunks are copied in
    // their order. The chunks' data are views into whole, which has to outlive them.
    for (const pc::PngChunk& chunk : chunks) {
        if (chunk.type == "IDAT") {
            // The compressed stream runs on across IDAT chunks, so it can be cut at any byte: 15
            // bytes would give 7 and 8.
            const std::size_t half = chunk.data.size() / 2;
            pc::put_png_chunk(with_empty, "IDAT", "");
            pc::put_png_chunk(with_empty, "IDAT", chunk.data.substr(0, half));
            pc::put_png_chunk(with_empty, "IDAT", "");
            pc::put_png_chunk(with_empty, "IDAT", chunk.data.substr(half));
            pc::put_png_chunk(with_empty, "IDAT", "");
        } else {
            pc::put_png_chunk(with_empty, chunk.type, chunk.data);
        }
    }
    PngImage theirs, ours;
    ASSERT_TRUE(pc::read_png(file("empty.png", with_empty), theirs, error)) << error;
    ASSERT_EQ(pc::stb_read_png(with_empty, ours, error), pc::PngRead::ok) << error;
    EXPECT_EQ(ours.indices, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(ours.indices, theirs.indices);
    EXPECT_EQ(ours.palette, theirs.palette);

    // Only empty ones: no picture, for both.
    std::string only_empty(pc::kPngSignature);
    // Header, palette and end chunk stay as they were, so the lack of picture data is the only
    // thing left to refuse.
    for (const pc::PngChunk& chunk : chunks)
        pc::put_png_chunk(only_empty, chunk.type, chunk.type == "IDAT" ? "" : chunk.data);
    EXPECT_EQ(pc::stb_read_png(only_empty, ours, error), pc::PngRead::unusable);
    EXPECT_FALSE(pc::read_png(file("none.png", only_empty), theirs, error));
}

TEST_F(StbPng, RefusesWhatIsNotAPngOrIsCutShortOrTooLarge)
{
    PngImage image;
    std::string error;
    EXPECT_EQ(pc::stb_read_png("GIF89a and so on", image, error), pc::PngRead::not_png);
    const std::string whole = pc::stb_png(3, 2, 3, {0, 1, 2, 2, 1, 0}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The cuts take off the last byte of IEND's CRC, then the whole IEND chunk (length, type and
    // CRC, 4 bytes each, no data), then all that follows the width in the header: 8 + 4 + 4 + 4 =
    // 20.
    for (const std::size_t cut : {whole.size() - 1, whole.size() - 12, std::size_t{20}}) {
        EXPECT_EQ(pc::stb_read_png(whole.substr(0, cut), image, error), pc::PngRead::unusable) << cut;
        EXPECT_FALSE(pc::read_png(file("cut.png", whole.substr(0, cut)), image, error)) << cut;
    }
    // A header that claims more pixels than are taken is refused before any is decoded.
    std::string huge(pc::kPngSignature);
    std::string header;
    pc::put_png_u32(header, 5000);
    pc::put_png_u32(header, 5000);
    // Depth 8, colour type 3, then the compression, filter and interlace methods, all 0: with the
    // two sizes, the 13 bytes an IHDR holds.
    header += {8, 3, 0, 0, 0};
    pc::put_png_chunk(huge, "IHDR", header);
    pc::put_png_chunk(huge, "IEND", "");
    EXPECT_EQ(pc::stb_read_png(huge, image, error), pc::PngRead::unusable);
    // No palette or data follows that header, so this message also shows that the size is judged
    // before the missing chunks are.
    EXPECT_EQ(error, "picture of 5000 x 5000 pixels is too large");
}

}  // namespace
