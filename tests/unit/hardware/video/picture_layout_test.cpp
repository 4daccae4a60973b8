/*
 * Pins down how a picture of 16 colour numbers is laid out in bytes: a four-byte header, then for
 * each row four plane rows, plane 3 first. Expected bytes are written out by hand or computed bit
 * by bit, so an encoder and decoder that share a mistake cannot hide it from each other. Pictures
 * go through encoded(), which also checks that encoding succeeds, and come back through
 * decode_picture. Refusals must return false and leave a message.
 */
#include "pc/hardware/video/picture_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// Pixels are pushed row by row, left to right. The x * y term makes the step along a row depend on
// the row: row 0 goes 0, 7, 14, 5 and row 1 goes 3, 11, 3, 11, so swapped or repeated rows show
// up.
Picture patterned(int width, int height)
{
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 16));
    return p;
}

// EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A refused picture
// marks the test failed, and the caller still gets the bytes as they stand.
std::vector<uint8_t> encoded(const Picture& picture)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encode_picture(picture, bytes, error)) << error;
    return bytes;
}

TEST(ImageFormat, WorkedExampleByteForByte)
{
    const Picture picture{3, 1, {15, 1, 8}};
    // After the header come planes 3, 2, 1 and 0, one byte each. Colours 15 and 8 have bit 3, so
    // columns 0 and 2 give 0xA0; 15 and 1 have bit 0, so columns 0 and 1 give 0xC0.
    const std::vector<uint8_t> expected{0x02, 0x00, 0x00, 0x00, 0xA0, 0x80, 0x80, 0xC0};
    EXPECT_EQ(encoded(picture), expected);

    Picture back;
    std::string error;
    ASSERT_TRUE(decode_picture(expected, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 1);
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(ImageFormat, HeaderWordsAreLittleEndianSidesLessOne)
{
    const auto bytes = encoded(Picture{300, 258, std::vector<uint8_t>(300 * 258, 0)});
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0x2B);  // 299
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x01);  // 257
    EXPECT_EQ(bytes[3], 0x01);
    // 300 columns need 38 bytes per plane row, as 37 hold only 296.
    EXPECT_EQ(bytes.size(), 4u + 4 * 38 * 258);
}

// Each pixel's bits land at offset 4 + (4r + 3 - p) * B + c / 8, bit 7 - c % 8, and nowhere
// else: one lit pixel at a time, in a picture whose rows end part-way through a byte.
TEST(ImageFormat, EachPixelSetsOnlyItsOwnPlaneBits)
{
    struct Case {
        int column, row;
        uint8_t colour;
    };
    // Column 10 of row 2 is the picture's last pixel: colour 8 sets only plane 3, at byte 4 + 8 *
    // 2 + 1 = 21, with mask 0x20.
    const Case cases[] = {{0, 0, 1}, {7, 0, 2}, {8, 1, 4}, {10, 2, 8}, {9, 2, 15}, {3, 1, 5}};
    const int width = 11, height = 3;
    const std::size_t b = 2;
    for (const Case& c : cases) {
        Picture picture{width, height, std::vector<uint8_t>(width * height, 0)};
        picture.pixels[c.row * width + c.column] = c.colour;
        std::vector<uint8_t> expected(4 + 4 * b * height, 0);
        expected[0] = width - 1;
        expected[2] = height - 1;
        for (int p = 0; p < 4; ++p)
            if ((c.colour >> p) & 1)
                expected[4 + (4 * c.row + 3 - p) * b + c.column / 8] |= static_cast<uint8_t>(0x80 >> (c.column % 8));
        EXPECT_EQ(encoded(picture), expected) << "pixel (" << c.column << ", " << c.row << ")";
    }
}

TEST(ImageFormat, UnusedBitsAtRowEndsAreZero)
{
    const int width = 13, height = 2;  // B = 2, three unused bits per plane row
    const auto bytes = encoded(Picture{width, height, std::vector<uint8_t>(width * height, 15)});
    for (std::size_t row = 0; row < 4 * height; ++row) {
        EXPECT_EQ(bytes[4 + row * 2], 0xFF);
        EXPECT_EQ(bytes[4 + row * 2 + 1], 0xF8) << "plane row " << row;
    }
}

TEST(ImageFormat, RoundTripsPicturesOfAwkwardSizes)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {8, 2}, {9, 5}, {16, 12}, {17, 4}, {63, 9}, {490, 3}};
    for (auto [w, h] : sizes) {
        const Picture picture = patterned(w, h);
        const auto bytes = encoded(picture);
        EXPECT_EQ(bytes.size(), picture_bytes(w, h));
        Picture back;
        std::string error;
        ASSERT_TRUE(decode_picture(bytes, back, error)) << error;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.pixels, picture.pixels) << w << " x " << h;
    }
}

TEST(ImageFormat, DecodeIgnoresTrailingBytesAndUnusedBits)
{
    auto bytes = encoded(patterned(5, 2));
    const Picture expected = patterned(5, 2);
    for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] |= 0x07;  // bits past column 4
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);  // what a buffer of imagesize bytes leaves at the end
    Picture back;
    std::string error;
    ASSERT_TRUE(decode_picture(bytes, back, error)) << error;
    EXPECT_EQ(back.pixels, expected.pixels);
}

TEST(ImageFormat, DecodeRefusesTooFewBytes)
{
    const auto whole = encoded(patterned(9, 3));
    // 0 and 3 bytes cut the header short, 4 is a header with no pixels, and the last is one byte
    // less than the full 28.
    const std::size_t lengths[] = {0, 3, 4, whole.size() - 1};
    for (std::size_t n : lengths) {
        Picture back;
        std::string error;
        EXPECT_FALSE(decode_picture(std::span(whole.data(), n), back, error)) << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(ImageFormat, EncodeRefusesWhatTheLayoutCannotHold)
{
    struct Case {
        Picture picture;
        const char* says;
    };
    std::vector<uint8_t> bad(6, 3);
    // Index 4 in a picture 3 wide is column 1 of row 1, the place the message must name.
    bad[4] = 16;
    const Case cases[] = {
        {Picture{3, 2, bad}, "pixel (1, 1) has colour number 16"},
        {Picture{0, 1, {}}, "0 x 1"},
        {Picture{kMaxPictureSide + 1, 1, {}}, "65537 x 1"},
        {Picture{2, 2, {1, 2, 3}}, "pixel count"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(encode_picture(c.picture, bytes, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pc
