/*
 * Checks that pictures survive the way through a PNG file and that bad input is refused with a
 * message. Indexed pictures go out through write_indexed_png and come back through read_png as
 * indices and a palette. True-colour and grey files are made by a separate test helper and come
 * back as colours with opacity. The fixture supplies the paths and reads and writes raw bytes,
 * which lets the last test build broken files from a good one.
 */
#include "pc/formats/png/indexed_png.h"

#include <gtest/gtest.h>

#include "tests/support/plain_png.h"
#include "tests/support/test_folder.h"

namespace pc {
namespace {

class Png : public test_folder::Test {};

// Makes a picture whose colour numbers stay within 0 to 15 and shift from row to row: at width 3,
// pixel 4 is (20 + 1) % 16 = 5. The palette entries all differ, and entry 2 is (34, 253, 2), so
// swapped entries or channels would show.
IndexedImage sample(int width, int height)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.pixels.push_back(static_cast<uint8_t>((i * 5 + i / width) % 16));
    for (int i = 0; i < 16; ++i)
        image.palette[i] = Rgb{static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)};
    return image;
}

TEST_F(Png, IndexedPictureComesBackWithItsIndicesAndPalette)
{
    // The widths are odd, so a row packed at less than a byte per pixel ends inside a byte.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}}) {
        const IndexedImage image = sample(w, h);
        std::string error;
        ASSERT_TRUE(write_indexed_png(path("a.png"), image, error)) << error;
        PngImage back;
        ASSERT_TRUE(read_png(path("a.png"), back, error)) << error;
        EXPECT_TRUE(back.indexed);
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.indices, image.pixels);
        EXPECT_EQ(back.palette, std::vector<Rgb>(image.palette.begin(), image.palette.end()));
    }
}

TEST_F(Png, WriterRefusesColourNumbersAbove15AndEmptyPictures)
{
    IndexedImage image = sample(4, 2);
    // Pixel 6 in rows of 4 is column 2 of row 1, the place that the message must name. 16 is the
    // first number too high.
    image.pixels[6] = 16;
    std::string error;
    EXPECT_FALSE(write_indexed_png(path("a.png"), image, error));
    EXPECT_NE(error.find("pixel (2, 1)"), std::string::npos) << error;

    IndexedImage empty;
    EXPECT_FALSE(write_indexed_png(path("b.png"), empty, error));
    // A folder that does not exist is an error; the writer does not create it.
    EXPECT_FALSE(write_indexed_png(path("no-such-dir/c.png"), sample(2, 2), error));
}

TEST_F(Png, TrueColourAndGreyFilesGiveColoursAndOpacity)
{
    plain_png::write(path("rgb.png"), 2, 1, PNG_FORMAT_RGB, {1, 2, 3, 250, 251, 252});
    plain_png::write(path("rgba.png"), 2, 1, PNG_FORMAT_RGBA, {1, 2, 3, 255, 9, 8, 7, 0});
    plain_png::write(path("grey.png"), 2, 1, PNG_FORMAT_GRAY, {0x55, 0xAA});

    PngImage rgb, rgba, grey;
    std::string error;
    ASSERT_TRUE(read_png(path("rgb.png"), rgb, error)) << error;
    ASSERT_TRUE(read_png(path("rgba.png"), rgba, error)) << error;
    ASSERT_TRUE(read_png(path("grey.png"), grey, error)) << error;

    EXPECT_FALSE(rgb.indexed);
    EXPECT_EQ(rgb.colours, (std::vector<Rgb>{{1, 2, 3}, {250, 251, 252}}));
    EXPECT_EQ(rgb.alpha, (std::vector<uint8_t>{255, 255}));
    // The second pixel is fully see-through and still keeps its colour: nothing is blended or
    // cleared.
    EXPECT_EQ(rgba.colours, (std::vector<Rgb>{{1, 2, 3}, {9, 8, 7}}));
    EXPECT_EQ(rgba.alpha, (std::vector<uint8_t>{255, 0}));
    EXPECT_EQ(grey.colours, (std::vector<Rgb>{{0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}}));
}

TEST_F(Png, BadFilesGiveAnErrorNotACrash)
{
    std::string error;
    ASSERT_TRUE(write_indexed_png(path("good.png"), sample(40, 30), error)) << error;
    auto whole = read_bytes("good.png");
    // Half of the file still begins with the PNG signature, so the message differs from that for a
    // file that is no PNG at all.
    write_bytes("truncated.png", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    auto damaged = whole;
    // The signature, chunk length and chunk type take 16 bytes and the width 4 more, so byte 20 is
    // the first byte of the height.
    damaged[20] ^= 0xFF;  // inside the header chunk: its checksum no longer matches
    write_bytes("damaged.png", damaged);
    write_bytes("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    write_bytes("empty.png", {});

    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"missing.png", "cannot open"},        {"text.png", "not a PNG"},           {"empty.png", "not a PNG"},
        {"truncated.png", "not a usable PNG"}, {"damaged.png", "not a usable PNG"},
    };
    for (const Case& c : cases) {
        PngImage image;
        // Cleared so that a message left by the row before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(read_png(path(c.name), image, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace pc
