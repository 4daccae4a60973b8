/*
 * Runs the zapnik-image command line inside the test process and checks its exit status, its
 * messages and the files it leaves. Tests write their input pictures or raw data files into a test
 * folder, call run() with the arguments after the program name, then compare the captured text and
 * the bytes on disk. Status 0 means success, 1 a file or picture that was refused, and 2 a mistake
 * in the arguments. The size tests rest on one layout: a 4-byte header holding width - 1 and
 * height - 1, low byte first, then four bit planes for each row, each plane row rounded up to
 * whole bytes.
 */
#include "tools/image_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/plain_png.h"
#include "tests/support/test_folder.h"

namespace zapnik {
namespace {

// What one call of the tool left behind. The two texts are kept apart because the tests care which
// stream a message goes to: info puts its verdict in out, while refusals by encode and decode are
// looked for in err.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Calls the tool's entry function directly with string streams in place of the console, so nothing
// is printed during the tests and no separate program has to be started.
ToolRun run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = run_image_tool(args, out, err);
    return {status, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fixture for the tests that need files. Names given to path(), read_bytes() and write_bytes() are
// relative to the test folder, so tests can use short fixed names such as out.znk.
class ImageTool : public test_folder::Test {
protected:
    // An indexed PNG with the default palette holding the given colour numbers.
    void write_indexed(const std::string& name, int width, int height, const std::vector<uint8_t>& pixels)
    {
        pc::IndexedImage image;
        image.width = width;
        image.height = height;
        image.pixels = pixels;
        image.palette = default_colours();
        std::string error;
        // ASSERT_TRUE leaves only this helper when it fails, which is why the helper returns void;
        // the calling test is marked as failed but goes on.
        ASSERT_TRUE(pc::write_indexed_png(path(name), image, error)) << error;
    }

    // Gives a picture that uses all the colour numbers. As 3 and 16 share no factor, 16
    // neighbouring pixels of a row hold 16 different values: 0, 3, 6, 9, 12, 15, 2 and so on. A
    // row must therefore be at least 16 wide for each colour to be certain to appear in it.
    std::vector<uint8_t> all_colours(int width, int height)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<uint8_t>((i * 3 + i / width) % 16));
        return pixels;
    }
};

TEST(DefaultColours, AreTheStartingPaletteOfThe480LineMode)
{
    const auto colours = default_colours();
    EXPECT_EQ(colours[0], (pc::Rgb{0x00, 0x00, 0x00}));
    EXPECT_EQ(colours[2], (pc::Rgb{0x00, 0xAA, 0x00}));
    // The value is a 6-bit EGA palette number: bits 0 to 2 add AA to blue, green and red, and bits
    // 3 to 5 add 55 to them. 20 is 16 + 4, so green gets 55 and red gets AA, which is brown rather
    // than dark yellow.
    EXPECT_EQ(colours[6], (pc::Rgb{0xAA, 0x55, 0x00}));  // value 20
    EXPECT_EQ(colours[7], (pc::Rgb{0xAA, 0xAA, 0xAA}));
    // 56 is 32 + 16 + 8, the three weak bits together, so each channel gets 55.
    EXPECT_EQ(colours[8], (pc::Rgb{0x55, 0x55, 0x55}));  // value 56
    EXPECT_EQ(colours[14], (pc::Rgb{0xFF, 0xFF, 0x55}));
    EXPECT_EQ(colours[15], (pc::Rgb{0xFF, 0xFF, 0xFF}));
}

TEST_F(ImageTool, EncodeThenDecodeGivesThePictureBack)
{
    // A width of 21 is not a multiple of 8: a plane row takes 3 bytes and the last one carries
    // only 5 pixels, so the padding bits must neither shift the next row nor come back as pixels.
    const auto pixels = all_colours(21, 5);
    write_indexed("in.png", 21, 5, pixels);
    ToolRun r = run({"encode", path("in.png"), path("out.znk")});
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<uint8_t> expected;
    std::string error;
    // The file must equal what the library encoder gives for the same pixels, so the tool may add
    // nothing of its own around the data.
    ASSERT_TRUE(encode_picture(Picture{21, 5, pixels}, expected, error));
    EXPECT_EQ(read_bytes("out.znk"), expected);

    r = run({"decode", path("out.znk"), path("back.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    pc::PngImage back;
    ASSERT_TRUE(pc::read_png(path("back.png"), back, error)) << error;
    EXPECT_TRUE(back.indexed);
    EXPECT_EQ(back.width, 21);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.indices, pixels);
    const auto colours = default_colours();
    // The whole palette is compared as well as the indices, so the decoded PNG can be edited and
    // encoded again with the same colour numbers.
    EXPECT_EQ(back.palette, std::vector<pc::Rgb>(colours.begin(), colours.end()));
}

TEST_F(ImageTool, EncodesTheWorkedExample)
{
    write_indexed("in.png", 3, 1, {15, 1, 8});
    ASSERT_EQ(run({"encode", path("in.png"), path("out.znk")}).status, 0);
    // The header is 3 - 1 = 2 and 1 - 1 = 0. The planes follow from bit 3 down to bit 0, with the
    // leftmost pixel in the top bit. Of 15, 1 and 8, bit 3 is set in the first and third (101, so
    // A0), bits 2 and 1 only in the first (80 each), and bit 0 in the first and second (110, so
    // C0).
    EXPECT_EQ(read_bytes("out.znk"), (std::vector<uint8_t>{0x02, 0x00, 0x00, 0x00, 0xA0, 0x80, 0x80, 0xC0}));
}

TEST_F(ImageTool, TrueColourPictureInTheDefaultColoursEncodesLikeTheIndexedOne)
{
    const auto pixels = all_colours(16, 3);
    const auto colours = default_colours();
    std::vector<uint8_t> rgb, rgba;
    // Spells each colour number out as its red, green and blue bytes, so the tool has to find the
    // number again from the colour alone. The RGBA copy gets alpha 255 throughout, as a pixel that
    // is not opaque would be refused.
    for (uint8_t p : pixels) {
        for (uint8_t v : {colours[p].r, colours[p].g, colours[p].b}) {
            rgb.push_back(v);
            rgba.push_back(v);
        }
        rgba.push_back(255);
    }
    write_indexed("indexed.png", 16, 3, pixels);
    plain_png::write(path("rgb.png"), 16, 3, PNG_FORMAT_RGB, rgb);
    plain_png::write(path("rgba.png"), 16, 3, PNG_FORMAT_RGBA, rgba);
    ASSERT_EQ(run({"encode", path("indexed.png"), path("indexed.znk")}).status, 0);
    for (const char* name : {"rgb", "rgba"}) {
        ToolRun r = run({"encode", path(std::string(name) + ".png"), path(std::string(name) + ".znk")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_bytes(std::string(name) + ".znk"), read_bytes("indexed.znk")) << name;
    }
}

TEST_F(ImageTool, EncodeRefusesPicturesThatAreNotColourNumbers)
{
    const auto colours = default_colours();
    std::vector<uint8_t> off_colour, see_through;
    // Builds two 4 x 2 pictures of colours 0 to 7, each with a single fault. Pixel i lies at (i %
    // 4, i / 4), so 6 is (2, 1) and 5 is (1, 1). The off colour is brown #AA5500 with blue raised
    // by one, which shows that a near match is not rounded to a default colour.
    for (int i = 0; i < 8; ++i) {
        const pc::Rgb c = colours[i];
        const bool bad = i == 6;  // pixel (2, 1)
        for (uint8_t v : {c.r, c.g, static_cast<uint8_t>(bad ? c.b + 1 : c.b)}) off_colour.push_back(v);
        for (uint8_t v : {c.r, c.g, c.b}) see_through.push_back(v);
        see_through.push_back(i == 5 ? 128 : 255);  // pixel (1, 1)
    }
    plain_png::write(path("off.png"), 4, 2, PNG_FORMAT_RGB, off_colour);
    plain_png::write(path("alpha.png"), 4, 2, PNG_FORMAT_RGBA, see_through);
    // Byte 0x00 is black and passes as colour 0; 0x80 becomes #808080, which falls between the two
    // default greys, so the second pixel is the one reported.
    plain_png::write(path("grey.png"), 2, 1, PNG_FORMAT_GRAY, {0x00, 0x80});
    pc::IndexedImage wide_palette;  // indexed files may hold up to 256 indices
    wide_palette.width = 3;
    wide_palette.height = 2;
    wide_palette.pixels = {0, 1, 2, 3, 15, 15};
    std::string error;
    ASSERT_TRUE(pc::write_indexed_png(path("index.png"), wide_palette, error));
    // Turn the stored 15s into 16s by writing an 8-bit file through libpng's simplified API.
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 3;
        image.height = 2;
        image.format = PNG_FORMAT_RGB_COLORMAP;
        // With 20 palette entries, index 17 is valid in the PNG itself. The refusal must then come
        // from the limit of 16 colours in a data file and not from a broken picture. The index is
        // the fifth of a picture 3 wide, so it sits at (1, 1).
        image.colormap_entries = 20;
        std::vector<uint8_t> colormap(3 * 20, 0);
        colormap[3 * 17] = 0x12;
        const std::vector<uint8_t> indices{0, 1, 2, 3, 17, 4};
        ASSERT_NE(png_image_write_to_file(&image, path("index.png").c_str(), 0, indices.data(), 0, colormap.data()), 0)
            << image.message;
    }

    // An indexed file whose palette entry 3 is see-through (a tRNS chunk): one rule for all files.
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 3;
        image.height = 1;
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        image.colormap_entries = 16;
        // Four bytes an entry, all 255, make 16 opaque white entries; then byte 4 * 3 + 3, the
        // alpha of entry 3, is cleared.
        std::vector<uint8_t> colormap(4 * 16, 255);
        colormap[4 * 3 + 3] = 0;
        const std::vector<uint8_t> indices{1, 2, 3};
        ASSERT_NE(png_image_write_to_file(&image, path("clear-index.png").c_str(), 0, indices.data(), 0,
                                          colormap.data()),
                  0)
            << image.message;
        pc::PngImage png;
        // Reads the file back first to make sure that libpng kept it indexed and kept index 3.
        // Otherwise the refusal expected below could have another cause.
        ASSERT_TRUE(pc::read_png(path("clear-index.png"), png, error)) << error;
        ASSERT_TRUE(png.indexed);
        ASSERT_EQ(png.indices[2], 3);
    }

    struct Case {
        const char* name;
        // Pieces of text that must all occur in the error output, in any order.
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"off.png", {"pixel (2, 1)", "#AA5501", "not one of the 16 default colours"}},
        {"alpha.png", {"pixel (1, 1)", "not opaque"}},
        {"grey.png", {"pixel (1, 0)", "#808080"}},
        {"index.png", {"pixel (1, 1)", "colour number 17"}},
        {"clear-index.png", {"pixel (2, 0)", "not opaque (alpha 0)"}},
    };
    for (const Case& c : cases) {
        ToolRun r = run({"encode", path(c.name), path("out.znk")});
        EXPECT_EQ(r.status, 1) << c.name;
        for (const auto& part : c.says) EXPECT_TRUE(contains(r.err, part)) << c.name << ": " << r.err;
        // Every case writes to the same output name, so a refused picture must leave no file, not
        // even an empty or partial one.
        EXPECT_FALSE(std::filesystem::exists(path("out.znk"))) << c.name;
    }
}

TEST_F(ImageTool, BackdropFlagRefusesPicturesWiderThanTheBackdropsPlace)
{
    // 490 is the widest that fits: the backdrop starts at column 150 of a 640-pixel screen, and
    // 640 - 150 = 490. The pair tests both sides of that limit.
    write_indexed("490.png", 490, 2, std::vector<uint8_t>(490 * 2, 1));
    write_indexed("491.png", 491, 2, std::vector<uint8_t>(491 * 2, 1));

    EXPECT_EQ(run({"encode", "--backdrop", path("490.png"), path("490.znk")}).status, 0);
    ToolRun r = run({"encode", "--backdrop", path("491.png"), path("491.znk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "491 pixels wide")) << r.err;
    EXPECT_TRUE(contains(r.err, "at most 490")) << r.err;
    // Has to be checked before the encode without the flag below, which creates this same file.
    EXPECT_FALSE(std::filesystem::exists(path("491.znk")));

    // Without the flag the wide picture is an ordinary data file; info then judges it.
    ASSERT_EQ(run({"encode", path("491.png"), path("491.znk")}).status, 0);
    EXPECT_EQ(run({"info", path("491.znk")}).status, 0);
    // The game loads a backdrop that is too wide, and does not draw it.
    r = run({"info", "--backdrop", path("491.znk")});
    // With --backdrop the status covers drawing as well as loading, so it is 1 here even though
    // the output says that the file loads.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "loads: yes\ndrawn as the backdrop: no, the picture is 491 pixels wide")) << r.out;
    r = run({"info", "--backdrop", path("490.znk")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "loads: yes\ndrawn as the backdrop: yes\n")) << r.out;
}

TEST_F(ImageTool, PicturesLargerThan64KiBMakeFilesThatLoad)
{
    // 640 x 205: 4 + 4 * 80 * 205 = 65,604 bytes; the loader takes a file's whole length.
    write_indexed("big.png", 640, 205, std::vector<uint8_t>(640 * 205, 0));
    // At this width 205 rows are the fewest that pass 65,536 bytes; 204 would need only 65,284. A
    // length or size kept in 16 bits would wrap here and give a wrong count.
    ASSERT_EQ(run({"encode", path("big.png"), path("big.znk")}).status, 0);
    ToolRun r = run({"info", path("big.znk")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "bytes in file: 65604\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "loads: yes\n")) << r.out;
}

TEST_F(ImageTool, InfoDescribesAGoodFile)
{
    write_indexed("in.png", 16, 12, std::vector<uint8_t>(16 * 12, 3));
    ASSERT_EQ(run({"encode", path("in.png"), path("bug.znk")}).status, 0);
    auto bytes = read_bytes("bug.znk");
    // Two spare bytes at the end must not stop the file from loading. The picture needs 4 + 4 * 2
    // * 12 = 100 bytes, and info reports that apart from the 102 in the file.
    bytes.push_back(0);
    bytes.push_back(0);
    write_bytes("bug.znk", bytes);

    ToolRun r = run({"info", path("bug.znk")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "width: 16\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "height: 12\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "bytes needed: 100\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "bytes in file: 102\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "loads: yes\n")) << r.out;
}

TEST_F(ImageTool, BadDataFilesAreReportedWithAStatus)
{
    const std::vector<uint8_t> header_of_16_by_12{15, 0, 11, 0};
    std::vector<uint8_t> short_file = header_of_16_by_12;
    // One byte less than the 100 that a 16 x 12 picture needs, the closest a file can come and
    // still be short.
    short_file.resize(99, 0);
    write_bytes("short.znk", short_file);
    write_bytes("empty.znk", {});
    write_bytes("tiny.znk", {1, 0});
    std::filesystem::create_directory(path("folder.znk"));

    // A null info_says stands for a path that cannot be read as a file at all: there info has no
    // verdict to give, and the test asks only for some message in err.
    struct Case {
        const char* name;
        const char* info_says;
        const char* decode_says;
    };
    const Case cases[] = {
        {"short.znk", "loads: no, the file is short: its picture needs 100 bytes",
         "needs 100 bytes but there are only 99"},
        {"empty.znk", "loads: no, the file is empty", "too few for a picture header"},
        {"tiny.znk", "loads: no, the file is shorter than the 4-byte picture header", "too few"},
        {"missing.znk", nullptr, "cannot open"},
        {"folder.znk", nullptr, "not a regular file"},
    };
    for (const Case& c : cases) {
        ToolRun info = run({"info", path(c.name)});
        EXPECT_EQ(info.status, 1) << c.name;
        if (c.info_says) EXPECT_TRUE(contains(info.out, c.info_says)) << c.name << ": " << info.out;
        else EXPECT_FALSE(info.err.empty()) << c.name;

        // Clears what an earlier case may have left, so the check for a missing out.png speaks of
        // this case alone. Removing a file that is not there is no error.
        std::filesystem::remove(path("out.png"));
        ToolRun decode = run({"decode", path(c.name), path("out.png")});
        if (c.decode_says) {
            EXPECT_EQ(decode.status, 1) << c.name;
            EXPECT_TRUE(contains(decode.err, c.decode_says)) << c.name << ": " << decode.err;
            EXPECT_FALSE(std::filesystem::exists(path("out.png"))) << c.name;
        }
    }
}

TEST_F(ImageTool, BadPictureFilesAreReportedWithAStatus)
{
    write_bytes("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    write_indexed("good.png", 30, 30, std::vector<uint8_t>(900, 4));
    const auto good = read_bytes("good.png");
    // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also damages the chunk before it.
    // The signature at the front stays whole, which is why the message differs from the one for
    // text.png.
    write_bytes("cut.png", std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 20));

    const std::pair<const char*, const char*> cases[] = {{"missing.png", "cannot open"},
                                                         {"text.png", "not a PNG"},
                                                         {"cut.png", "not a usable PNG"}};
    for (auto [name, says] : cases) {
        ToolRun r = run({"encode", path(name), path("out.znk")});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_TRUE(contains(r.err, says)) << name << ": " << r.err;
    }
    // The input is good here, so the failure is the output's: encode does not create the folder
    // that is lacking.
    ToolRun r = run({"encode", path("good.png"), path("no-such-folder/out.znk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "cannot write")) << r.err;
}

TEST(ImageToolCommandLine, MistakesGiveUsageAndStatus2)
{
    // In turn: no command, an unknown command, too few names, too many names, no name, a flag that
    // decode does not take, and an unknown flag.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"paint", "a.png"},
        {"encode", "a.png"},
        {"decode", "a", "b.png", "c"},
        {"info"},
        {"decode", "--backdrop", "a", "b.png"},
        {"encode", "--wide", "a.png", "b"},
    };
    for (const auto& args : cases) {
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(contains(r.err, "usage: zapnik-image")) << r.err;
    }
    // Help that was asked for is no mistake: the same usage text goes to out instead of err, with
    // status 0.
    ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "usage: zapnik-image"));
}

// Peak resident memory of this process since reset_peak, in KiB.
long peak_kib()
{
    std::ifstream status("/proc/self/status");
    // VmHWM is the kernel's high-water mark of resident memory. The label is 6 characters long;
    // stol skips the blanks after it and stops before the unit. The result is -1 if no such line
    // is found.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// On Linux, writing 5 to clear_refs lowers the high-water mark to the present resident size. The
// mark otherwise only rises, so call this before each measured stretch or earlier tests count too.
// The temporary stream is flushed and closed at the end of the statement.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(ImageTool, HugeDataFilesCostOnlyTheBytesTheirPicturesNeed)
{
    // Sparse files: a 65536 x 65536 header in 2 GiB, and a 1 x 1 picture in 1 GiB.
    write_bytes("huge.znk", {0xFF, 0xFF, 0xFF, 0xFF});
    // The header asks for 4 + 4 * 8192 * 65536 = 2,147,483,652 bytes, and the file is 4 bytes
    // short of that. The sum does not fit in a signed 32-bit integer, so this also checks the
    // width of the size arithmetic.
    std::filesystem::resize_file(path("huge.znk"), 2ull << 30);
    // A 1 x 1 picture needs 4 + 4 = 8 bytes. The top bit is set in each plane, which is colour 15;
    // the rest of the gigabyte is zeros that should not be read into memory.
    write_bytes("long.znk", {0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80});
    std::filesystem::resize_file(path("long.znk"), 1ull << 30);
    // 64 MiB, far below either file's length, so reading a whole file into memory would exceed it.
    constexpr long kMostKib = 64 * 1024;

    reset_peak();
    ToolRun r = run({"info", path("huge.znk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "width: 65536\nheight: 65536\nbytes needed: 2147483652\nbytes in file: 2147483648\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "loads: no, the file is short")) << r.out;
    r = run({"decode", path("huge.znk"), path("huge.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "a 65536 x 65536 picture is larger than a PNG file made here may be (16777216 pixels)"))
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("huge.png")));
    EXPECT_LT(peak_kib(), kMostKib);

    reset_peak();
    r = run({"info", path("long.znk")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "bytes needed: 8\nbytes in file: 1073741824\nloads: yes\n")) << r.out;
    r = run({"decode", path("long.znk"), path("long.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(peak_kib(), kMostKib);

    // A picture that the game's memory cannot hold does not load.
    write_bytes("tall.znk", [] {
        // The header bytes give 0x027F + 1 = 640 by 0x0833 + 1 = 2100. At 320 bytes a row that is
        // 672,000 bytes and the header. The file is complete, so only the limit of 640 KiB,
        // 655,360 bytes, can refuse it.
        std::vector<uint8_t> b(4 + 320 * 2100, 0);
        b[0] = 0x7F;
        b[1] = 2;
        b[2] = 0x33;
        b[3] = 8;
        return b;
    }());
    r = run({"info", path("tall.znk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "loads: no, its picture needs 672004 bytes, more than the PC's 640 KiB of memory"))
        << r.out;
}

// A file of another kind given where a data file or a PNG picture belongs is named as
// what it is, rather than read as a picture of whatever size its first bytes would say.
TEST_F(ImageTool, AFileOfAnotherKindIsNamedAsWhatItIs)
{
    write_indexed("bug.png", 16, 12, std::vector<uint8_t>(16 * 12, 4));
    const std::string text = "# Zapnik\n\nA screen toy: bugs drift towards a box and are fried now and then.\n";
    write_bytes("README.md", std::vector<uint8_t>(text.begin(), text.end()));
    // A GIF signature, a 1 x 1 screen description and the closing semicolon, with no image inside:
    // enough to be known by its first bytes.
    write_bytes("anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    ASSERT_EQ(run({"encode", path("bug.png"), path("bug.znk")}).status, 0);
    const struct {
        const char* name;
        const char* said;  // after the file's name
    } given_as_data[] = {
        {"bug.png", " is a PNG picture, not a data file; zapnik-image encode makes a data file from it\n"},
        {"README.md", " is a text file, not a data file\n"},
        {"anim.gif", " is a GIF picture, not a data file; zapnik-image encode makes a data file from a PNG picture\n"},
    };
    for (const auto& c : given_as_data) {
        SCOPED_TRACE(c.name);
        const ToolRun decoded = run({"decode", path(c.name), path("out.png")});
        EXPECT_EQ(decoded.status, 1);
        // Compared whole, so no second message may follow. For info the same words come after "it"
        // in place of the file name.
        EXPECT_EQ(decoded.err, "zapnik-image: " + path(c.name) + c.said);
        EXPECT_FALSE(std::filesystem::exists(path("out.png")));
        const ToolRun described = run({"info", path(c.name)});
        EXPECT_EQ(described.status, 1);
        const std::string said = c.said;
        EXPECT_TRUE(contains(described.out, "\nloads: no, it" + said)) << described.out;
        // Read as a header, the first four characters of README.md, "# Za", would give 0x2023 + 1
        // = 8228 by 0x615A + 1 = 24923, a size that means nothing.
        EXPECT_FALSE(contains(described.out, "width:")) << "a size read from another kind of file: " << described.out;
    }
    const ToolRun data = run({"encode", path("bug.znk"), path("again.znk")});
    EXPECT_EQ(data.status, 1);
    EXPECT_TRUE(
        contains(data.err, "is not a PNG file; it is a data file: zapnik-image decode makes a PNG picture of it"))
        << data.err;
    const ToolRun words = run({"encode", path("README.md"), path("again.znk")});
    EXPECT_TRUE(contains(words.err, "is not a PNG file; it is a text file\n")) << words.err;
}

// A colour that is refused is named beside the 16 that a data file can hold.
TEST_F(ImageTool, AColourRefusedIsShownBesideTheSixteen)
{
    plain_png::write(path("pink.png"), 1, 1, PNG_FORMAT_RGB, {0xFF, 0xC0, 0xCB});
    const ToolRun r = run({"encode", path("pink.png"), path("out.znk")});
    EXPECT_EQ(r.status, 1);
    std::string sixteen;
    const auto colours = default_colours();
    for (std::size_t n = 0; n < colours.size(); ++n) {
        // The longest entry, such as ", 15 #FFFFFF", is 12 characters and the closing null, so 16
        // bytes are enough.
        char entry[16];
        std::snprintf(entry, sizeof entry, "%s%zu #%02X%02X%02X", n == 0 ? "" : ", ", n, colours[n].r, colours[n].g,
                      colours[n].b);
        sixteen += entry;
    }
    // Checks the start of the list built here against fixed text, so that a slip in the loop is
    // not simply compared with itself. Three entries of 9 characters and two separators of 2 make
    // 31.
    EXPECT_EQ(sixteen.substr(0, 31), "0 #000000, 1 #0000AA, 2 #00AA00");
    EXPECT_TRUE(
        contains(r.err, "pixel (0, 0) is #FFC0CB, which is not one of the 16 default colours: " + sixteen + "\n"))
        << r.err;
}

}  // namespace
}  // namespace zapnik
