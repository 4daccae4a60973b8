/*
 * Drives the screen's drawing calls and reads the result back as colour numbers, one byte per
 * pixel. A test takes a fresh screen from screen_of(), draws on it, then checks chosen pixels and
 * usually a count over the whole screen, which catches strays that single reads would miss.
 * Pictures are built in the planar byte layout by the harness helpers and reach the screen through
 * put(). The cases cover putting pictures, lines, the flood fill, palettes and access off the
 * screen.
 */
#include "pc/hardware/video/screen.h"

#include <gtest/gtest.h>

#include <random>

#include "tools/harness/pictures.h"

namespace {

using testing_pictures::make_picture;
using testing_pictures::solid_picture;

// The background is written straight into the pixel buffer after start(), since starting clears
// it. The adapter must be one that has a mode: detected_mode() gives an empty optional for
// Adapter::none, which may not be dereferenced.
pc::Screen screen_of(pc::Adapter adapter, uint8_t background = 0)
{
    pc::Screen s;
    s.start(*pc::detected_mode(adapter));
    std::fill(s.pixels(), s.pixels() + s.width() * s.height(), background);
    return s;
}

// The buffer's real size goes along with it, so a test can pass more or fewer bytes than the
// picture's header calls for.
void put(pc::Screen& s, int x, int y, const std::vector<uint8_t>& picture, int op)
{
    s.put_image(x, y, picture.data(), picture.size(), op);
}

int count_colour(const pc::Screen& s, int colour)
{
    return static_cast<int>(std::count(s.pixels(), s.pixels() + s.width() * s.height(), colour));
}

TEST(PictureLayout, WorkedExampleIsThreePixelsOfOneRow)
{
    const std::vector<uint8_t> bytes = {0x02, 0x00, 0x00, 0x00, 0xA0, 0x80, 0x80, 0xC0};
    const int colours[] = {15, 1, 8};
    // Ties make_picture to bytes written by hand, so the tests below can build their pictures with
    // it.
    EXPECT_EQ(make_picture(3, 1, [&](int c, int) { return colours[c]; }), bytes);

    auto s = screen_of(pc::Adapter::vga, 3);
    put(s, 10, 5, bytes, pc::kCopyPut);
    EXPECT_EQ(s.get_pixel(10, 5), 15);
    EXPECT_EQ(s.get_pixel(11, 5), 1);
    EXPECT_EQ(s.get_pixel(12, 5), 8);
    // Columns 3-7 of the byte never reach the screen; nothing outside the picture changes.
    EXPECT_EQ(s.get_pixel(9, 5), 3);
    EXPECT_EQ(s.get_pixel(13, 5), 3);
    EXPECT_EQ(s.get_pixel(10, 6), 3);
    // None of the three new colours is 3, so the background loses exactly three pixels.
    EXPECT_EQ(count_colour(s, 3), 640 * 480 - 3);
}

TEST(PictureLayout, NinthColumnUsesOnlyTheTopBitOfASecondByte)
{
    // Column 8 is the first bit of each plane's second byte. Only that column has a colour, 5 in
    // row 0 and 6 in row 1, so a wrong row stride or byte order moves or changes it.
    const auto picture = make_picture(9, 2, [](int c, int r) { return c == 8 ? 5 + r : 0; });
    ASSERT_EQ(picture.size(), 4u + 4u * 2u * 2u);
    auto s = screen_of(pc::Adapter::vga, 9);
    put(s, 100, 100, picture, pc::kCopyPut);
    EXPECT_EQ(s.get_pixel(108, 100), 5);
    EXPECT_EQ(s.get_pixel(108, 101), 6);
    EXPECT_EQ(s.get_pixel(107, 100), 0);
    // The second byte's other seven bits are padding. If they were drawn, a copy would paint
    // colour 0 over this 9.
    EXPECT_EQ(s.get_pixel(109, 100), 9);
}

// One placement of a solid picture and the rows of it that should appear. The edges are not
// treated alike: a picture that starts left of or above the screen, or passes the right edge, is
// dropped whole, while one that passes the bottom loses only the rows that do not fit.
struct ClipCase {
    const char* name;
    pc::Adapter adapter;
    int x, y, width, height;
    int drawn_rows;  // 0: nothing drawn
};

class PutClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(PutClipping, DrawsWholeRowsOrNothing)
{
    const ClipCase& c = GetParam();
    auto s = screen_of(c.adapter, 0);
    put(s, c.x, c.y, solid_picture(c.width, c.height, 6), pc::kCopyPut);
    // Counting the whole screen shows that no row wrapped round or was drawn in part. For
    // cut_at_bottom_350, rows 345 to 349 fit, so 5 * 16 = 80 pixels.
    EXPECT_EQ(count_colour(s, 6), c.drawn_rows * c.width);
    if (c.drawn_rows > 0) {
        EXPECT_EQ(s.get_pixel(c.x, c.y), 6);
        EXPECT_EQ(s.get_pixel(c.x + c.width - 1, c.y + c.drawn_rows - 1), 6);
    }
}

// The right-edge cases sit one pixel apart: 16 columns from 624 end at 639, the last column, and
// from 625 they end at 640. In the same way a width of 490 at column 150 just fits and 491 does
// not. The names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, PutClipping,
                         ::testing::Values(ClipCase{"inside", pc::Adapter::vga, 100, 100, 16, 12, 12},
                                           ClipCase{"left_of_screen", pc::Adapter::vga, -1, 100, 16, 12, 0},
                                           ClipCase{"above_screen", pc::Adapter::vga, 100, -1, 16, 12, 0},
                                           ClipCase{"touches_right_edge", pc::Adapter::vga, 639 - 15, 10, 16, 12, 12},
                                           ClipCase{"one_past_right_edge", pc::Adapter::vga, 639 - 14, 10, 16, 12, 0},
                                           ClipCase{"bottom_row_only", pc::Adapter::vga, 50, 479, 16, 12, 1},
                                           ClipCase{"below_screen", pc::Adapter::vga, 50, 480, 16, 12, 0},
                                           ClipCase{"cut_at_bottom_350", pc::Adapter::ega, 50, 345, 16, 12, 5},
                                           ClipCase{"taller_than_200_line_screen", pc::Adapter::ega_200, 150, 0, 490,
                                                    300, 200},
                                           ClipCase{"wider_than_backdrop_place", pc::Adapter::vga, 150, 0, 491, 10, 0},
                                           ClipCase{"single_pixel_at_corner", pc::Adapter::vga, 639, 479, 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Put, XorCombinesPlaneByPlaneAndColourZeroLeavesTheScreen)
{
    auto s = screen_of(pc::Adapter::vga, 0);
    for (int x = 0; x < 8; ++x) s.put_pixel(200 + x, 50, x + 8);
    const auto picture = make_picture(8, 1, [](int c, int) { return c == 0 ? 0 : 5; });
    put(s, 200, 50, picture, pc::kXorPut);
    EXPECT_EQ(s.get_pixel(200, 50), 8);  // colour 0 in the picture: unchanged
    // The screen holds 9 to 15 here, so every plane is on in some pixel: 9 ^ 5 is 12 and 15 ^ 5 is
    // 10.
    for (int x = 1; x < 8; ++x) EXPECT_EQ(s.get_pixel(200 + x, 50), (x + 8) ^ 5) << x;
}

TEST(Put, CopyPaintsColourZeroToo)
{
    auto s = screen_of(pc::Adapter::vga, 7);
    put(s, 0, 0, solid_picture(4, 4, 0), pc::kCopyPut);
    EXPECT_EQ(count_colour(s, 0), 16);
}

// Relies on both puts of a pair being clipped alike, so that the second undoes the first wherever
// it lands.
TEST(Put, XorTwiceRestoresTheScreenAnywhere)
{
    std::mt19937 rng(7);
    for (const auto adapter : {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::ega_200}) {
        auto s = screen_of(adapter);
        for (int i = 0; i < s.width() * s.height(); ++i) s.pixels()[i] = static_cast<uint8_t>(rng() & 15);
        const std::vector<uint8_t> before(s.pixels(), s.pixels() + s.width() * s.height());
        for (int round = 0; round < 300; ++round) {
            const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 30);
            const auto picture = make_picture(w, h, [&](int, int) { return static_cast<int>(rng() & 15); });
            // x runs from -30 to 669 and y from -20 to 499, so pictures fall inside, across and
            // beyond the edges of all three screen heights.
            const int x = static_cast<int>(rng() % 700) - 30, y = static_cast<int>(rng() % 520) - 20;
            put(s, x, y, picture, pc::kXorPut);
            put(s, x, y, picture, pc::kXorPut);
        }
        // Compared once, after 300 pairs: a single pixel left behind by one pair would normally
        // still be there.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), s.pixels()));
    }
}

TEST(Put, TrailingBytesChangeNothingAndAShortBufferIsNeverOverread)
{
    auto exact = solid_picture(16, 12, 9);
    auto longer = exact;
    longer.insert(longer.end(), {0xFF, 0xFF, 0xFF});
    auto a = screen_of(pc::Adapter::vga), b = screen_of(pc::Adapter::vga);
    put(a, 20, 20, exact, pc::kCopyPut);
    put(b, 20, 20, longer, pc::kCopyPut);
    EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + 640 * 480, b.pixels()));

    // Only the rows the buffer holds are drawn: 5 of 12 (each row is 4 * 2 bytes).
    std::vector<uint8_t> short_buffer(exact.begin(), exact.begin() + 4 + 5 * 8 + 3);
    auto c = screen_of(pc::Adapter::vga);
    put(c, 20, 20, short_buffer, pc::kCopyPut);
    // The buffer is 47 bytes: the header, five rows of 8 and 3 bytes of a sixth. Those 3 hold
    // plane 3 and half of plane 2, and a row is not drawn from part of its planes.
    EXPECT_EQ(count_colour(c, 9), 5 * 16);
}

// The second put has the same address, size and header as the first, so anything the screen
// remembers about a picture has to be checked against its contents, or the old colour 9 would be
// drawn again.
TEST(Put, APictureChangedInPlaceIsPutAsItIsNow)
{
    auto s = screen_of(pc::Adapter::vga);
    auto picture = solid_picture(16, 12, 9);
    put(s, 10, 10, picture, pc::kCopyPut);
    const auto six = solid_picture(16, 12, 6);
    std::copy(six.begin(), six.end(), picture.begin());  // same buffer, new pixels
    put(s, 10, 10, picture, pc::kCopyPut);
    EXPECT_EQ(count_colour(s, 6), 16 * 12);

    // Many pictures in turn, each put twice by XOR, leave nothing behind.
    std::vector<std::vector<uint8_t>> sprites;
    for (int k = 1; k < 16; ++k) sprites.push_back(solid_picture(8 + k, 4 + k, k));
    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < sprites.size(); ++k)
            put(s, 100 + static_cast<int>(k), 200, sprites[k], pc::kXorPut);
    // The sprites overlap, each one column right of the last. After the first three rounds each
    // has been put an odd number of times and still shows; three more make six, and as XOR does
    // not depend on order, everything cancels.
    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < sprites.size(); ++k)
            put(s, 100 + static_cast<int>(k), 200, sprites[k], pc::kXorPut);
    EXPECT_EQ(count_colour(s, 6), 16 * 12);
    EXPECT_EQ(count_colour(s, 0), 640 * 480 - 16 * 12);
}

TEST(Line, DrawsBothEndsAndIsCutAtTheEdges)
{
    auto s = screen_of(pc::Adapter::vga);
    s.draw_line(10, 20, 30, 20, 8);
    s.draw_line(50, 470, 50, 500, 8);  // runs past the bottom
    s.draw_line(-5, -5, 5, 5, 8);      // starts off the screen
    // Steeper than it is wide, so it takes one pixel for each row, 7 in all.
    s.draw_line(100, 100, 103, 106, 8);
    for (int x = 10; x <= 30; ++x) EXPECT_EQ(s.get_pixel(x, 20), 8);
    EXPECT_EQ(s.get_pixel(9, 20), 0);
    EXPECT_EQ(s.get_pixel(31, 20), 0);
    for (int y = 470; y <= 479; ++y) EXPECT_EQ(s.get_pixel(50, y), 8);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(s.get_pixel(i, i), 8);
    EXPECT_EQ(s.get_pixel(100, 100), 8);
    EXPECT_EQ(s.get_pixel(103, 106), 8);
    // The four lines do not touch, so their visible pixels add up: columns 10 to 30, rows 470 to
    // 479, the diagonal from 0 to 5, and the steep line.
    EXPECT_EQ(count_colour(s, 8), 21 + 10 + 6 + 7);
}

// Draws a 8-colour rectangle outline from (x1, y1) to (x2, y2).
void box(pc::Screen& s, int x1, int y1, int x2, int y2)
{
    s.draw_line(x1, y1, x2, y1, 8);
    s.draw_line(x1, y2, x2, y2, 8);
    s.draw_line(x1, y1, x1, y2, 8);
    s.draw_line(x2, y1, x2, y2, 8);
}

TEST(FloodFill, FillsTheInsideOfABorderOverOtherColours)
{
    auto s = screen_of(pc::Adapter::vga);
    box(s, 10, 10, 30, 20);
    s.put_pixel(15, 15, 4);
    s.flood_fill(12, 12, 2, 8);
    // Inside the outline lie columns 11 to 29 and rows 11 to 19. The pixel of colour 4 is counted
    // too, because only the border colour stops the fill, not a change from the seed's colour.
    EXPECT_EQ(count_colour(s, 2), 19 * 9);
    EXPECT_EQ(s.get_pixel(15, 15), 2);
    EXPECT_EQ(s.get_pixel(9, 12), 0);
}

TEST(FloodFill, DoesNotLeakThroughADiagonalGap)
{
    auto s = screen_of(pc::Adapter::vga);
    // A one-pixel diagonal: its pixels only share corners, yet nothing passes between them.
    for (int i = 0; i < 100; ++i) s.put_pixel(100 + i, 100 + i, 8);
    // These four lines close the shape: down the left, along the bottom, up the right, and back
    // along row 199 to the diagonal's last pixel at (199, 199).
    s.draw_line(100, 100, 100, 300, 8);
    s.draw_line(100, 300, 300, 300, 8);
    s.draw_line(300, 199, 300, 300, 8);
    s.draw_line(200, 199, 300, 199, 8);
    s.flood_fill(101, 250, 2, 8);
    EXPECT_EQ(s.get_pixel(150, 160), 2);  // inside, below the diagonal
    EXPECT_EQ(s.get_pixel(150, 140), 0);  // above it
    EXPECT_EQ(s.get_pixel(5, 5), 0);
}

// A span runs sideways until it meets the border, over pixels that already have the fill colour.
// Rows above and below are entered only at pixels that are neither border nor fill, so a bar of
// the fill colour from wall to wall stops the fill.
TEST(FloodFill, PassesSidewaysButNotUpOrDownThroughTheFillColour)
{
    auto s = screen_of(pc::Adapter::vga);
    box(s, 10, 10, 60, 40);
    s.draw_line(11, 25, 59, 25, 2);  // a full-width bar already of the fill colour
    s.draw_line(30, 15, 40, 15, 2);  // a short piece in the seed's row
    s.flood_fill(12, 15, 2, 8);
    EXPECT_EQ(s.get_pixel(50, 15), 2);  // reached sideways across the piece
    EXPECT_EQ(s.get_pixel(35, 20), 2);
    EXPECT_EQ(s.get_pixel(35, 30), 0);  // below the bar: never reached
}

TEST(FloodFill, ReachesTheScreenEdgesAndDoesNothingOnABorderOrOffScreenSeed)
{
    auto s = screen_of(pc::Adapter::ega_200);
    s.flood_fill(125, 325, 2, 8);  // off the 200-line screen
    EXPECT_EQ(count_colour(s, 2), 0);
    s.put_pixel(5, 5, 8);
    s.flood_fill(5, 5, 2, 8);
    EXPECT_EQ(count_colour(s, 2), 0);
    s.flood_fill(320, 100, 2, 8);
    // With no outline the screen's edges bound the fill. It flows round the lone border pixel, the
    // only one left out.
    EXPECT_EQ(count_colour(s, 2), 640 * 200 - 1);
}

TEST(Palette, ModesStartWithTheirDefaultsAndKeepNumbersWhenRecoloured)
{
    struct Case {
        pc::Adapter adapter;
        int height;
        // The value each colour number starts with. The first two modes share a list; the 200-line
        // mode differs at entry 6 and from 8 on.
        std::array<uint8_t, 16> palette;
    };
    const Case cases[] = {
        {pc::Adapter::vga, 480, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
        {pc::Adapter::ega, 350, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
        {pc::Adapter::ega_200, 200, {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    for (const auto& c : cases) {
        auto s = screen_of(c.adapter, 5);
        // The screen was just filled with 5, so a count of zeros over the whole of it proves that
        // this second start cleared it.
        s.start(*pc::detected_mode(c.adapter));  // starting clears the screen
        EXPECT_EQ(s.height(), c.height);
        EXPECT_EQ(s.palette(), c.palette);
        EXPECT_EQ(count_colour(s, 0), 640 * c.height);
    }
    EXPECT_TRUE(pc::detected_mode(pc::Adapter::ega_mono)->monochrome);
    EXPECT_FALSE(pc::detected_mode(pc::Adapter::none).has_value());

    auto s = screen_of(pc::Adapter::vga);
    s.put_pixel(1, 1, 14);
    s.set_palette(14, 57);
    s.set_palette(16, 9);  // no such entry
    s.set_palette(-1, 9);
    s.set_palette(3, -1);  // negative values are ignored
    EXPECT_EQ(s.palette()[14], 57);
    EXPECT_EQ(s.palette()[3], 3);
    // Recolouring changes the palette entry, not the pixel, which still holds number 14.
    EXPECT_EQ(s.get_pixel(1, 1), 14);
}

TEST(Pixels, OffScreenReadsGiveColourZeroAndWritesAreIgnored)
{
    // The background is 7 so that a 0 read off the screen cannot be mistaken for a real pixel.
    auto s = screen_of(pc::Adapter::vga, 7);
    s.put_pixel(-1, 0, 8);
    // Rows lie end to end in the buffer, so without a check on the column this would land on (0,
    // 1), and the read at (640, 10) would return the 7 at (0, 11).
    s.put_pixel(640, 0, 8);
    s.put_pixel(0, 480, 8);
    EXPECT_EQ(count_colour(s, 8), 0);
    EXPECT_EQ(s.get_pixel(-1, 0), 0);
    EXPECT_EQ(s.get_pixel(0, -1), 0);
    EXPECT_EQ(s.get_pixel(640, 10), 0);
    EXPECT_EQ(s.get_pixel(10, 480), 0);
    EXPECT_EQ(s.get_pixel(639, 479), 7);
}

}  // namespace
