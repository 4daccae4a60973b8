/*
 * Builds PNG files with stored_png, saves them in the test's folder and reads them back with
 * read_png, so that libpng judges the bytes. temp_file joins the two halves, taking the finished
 * bytes and returning the path to open. The indexed picture is large and random, the colour
 * pictures small enough to check by hand.
 */
#include "pc/formats/png/stored_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "pc/formats/png/indexed_png.h"
#include "tests/support/test_folder.h"

namespace {

// Each test has a file of its own: the tests run side by side.
class StoredPng : public test_folder::Test {
protected:
    // The name is fixed, so a second call in the same test overwrites the first picture; read one
    // before making the next.
    std::string temp_file(const std::string& bytes) const
    {
        std::ofstream(path("picture.png"), std::ios::binary) << bytes;
        return path("picture.png");
    }
};

// A screen's worth of pixels takes several stored blocks, each at most 65535 bytes.
TEST_F(StoredPng, AnIndexedPictureReadsBackThroughLibpng)
{
    const int w = 640, h = 480;
    // Even at four bits a pixel this makes 153600 bytes, more than two full blocks, so the joins
    // between blocks are tested.
    std::vector<uint8_t> pixels(w * h);
    std::mt19937 random(7);
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % 16);
    std::vector<pc::Rgb> palette;
    for (int i = 0; i < 16; ++i) palette.push_back(pc::Rgb{uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 3)});

    pc::PngImage image;
    std::string error;
    ASSERT_TRUE(pc::read_png(temp_file(pc::stored_png(w, h, 3, pixels, palette)), image, error)) << error;
    EXPECT_TRUE(image.indexed);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(image.indices, pixels);
    EXPECT_EQ(image.palette, palette);
}

TEST_F(StoredPng, ColourPicturesReadBackThroughLibpng)
{
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    pc::PngImage image;
    std::string error;
    ASSERT_TRUE(pc::read_png(temp_file(pc::stored_png(3, 2, 2, rgb)), image, error)) << error;
    ASSERT_EQ(image.colours.size(), 6u);
    EXPECT_EQ(image.colours[1], (pc::Rgb{0, 255, 0}));
    // Pixel 5 is the last of the six and starts at byte 15, so a lost or shifted byte would show
    // here.
    EXPECT_EQ(image.colours[5], (pc::Rgb{70, 80, 90}));

    const std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 0};
    ASSERT_TRUE(pc::read_png(temp_file(pc::stored_png(2, 1, 6, rgba)), image, error)) << error;
    EXPECT_EQ(image.colours[1], (pc::Rgb{4, 5, 6}));
    EXPECT_EQ(image.alpha, (std::vector<uint8_t>{255, 0}));
}

}  // namespace
