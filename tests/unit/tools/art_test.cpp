// The shipped pictures: their data files load, fit where the game puts them, and give the
// fried check light grey to find where the bugs gather.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/image_tool.h"

namespace zapnik {
namespace {

const std::string data_dir = ZAPNIK_DATA_DIR;
const std::string art_dir = ZAPNIK_ART_DIR;

std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Picture data_picture(const std::string& name)
{
    Picture picture;
    std::string error;
    EXPECT_TRUE(decode_picture(file_bytes(data_dir + "/" + name), picture, error)) << name << ": " << error;
    return picture;
}

uint8_t at(const Picture& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; }

TEST(Art, DataFilesLoad)
{
    for (const char* name : {"znk.001", "znk.002", "znk.003"}) {
        std::ostringstream out, err;
        std::vector<std::string> args{"info", data_dir + "/" + name};
        if (std::string(name) == "znk.001") args.insert(args.begin() + 1, "--backdrop");
        EXPECT_EQ(run_image_tool(args, out, err), 0) << name << ":\n" << out.str() << err.str();
        EXPECT_NE(out.str().find("loads: yes"), std::string::npos) << out.str();
    }
}

TEST(Art, DataFilesAreTheEditableSourcesEncoded)
{
    const auto colours = default_colours();
    const std::pair<const char*, const char*> pairs[] = {{"backdrop.png", "znk.001"},
                                                         {"bug.png", "znk.002"},
                                                         {"fried.png", "znk.003"}};
    for (auto [source, data] : pairs) {
        pc::PngImage png;
        std::string error;
        ASSERT_TRUE(pc::read_png(art_dir + "/" + source, png, error)) << error;
        EXPECT_TRUE(png.indexed) << source;
        ASSERT_GE(png.palette.size(), 16u) << source;
        EXPECT_TRUE(std::equal(colours.begin(), colours.end(), png.palette.begin())) << source;
        const Picture picture = data_picture(data);
        EXPECT_EQ(picture.width, png.width) << source;
        EXPECT_EQ(picture.height, png.height) << source;
        EXPECT_EQ(picture.pixels, png.indices) << source << " differs from " << data;
    }
}

TEST(Art, SizesFitTheGame)
{
    const Picture backdrop = data_picture("znk.001");
    const Picture bug = data_picture("znk.002");
    const Picture fried = data_picture("znk.003");
    EXPECT_LE(backdrop.width, kBackdropMaxWidth);
    // Drawn for the tallest screen: the rows beyond 480 would never show.
    EXPECT_LE(backdrop.height, 480);

    EXPECT_EQ(fried.width, bug.width);
    EXPECT_EQ(fried.height, bug.height);
    EXPECT_GE(bug.width, 12);
    EXPECT_LE(bug.width, 20);
    EXPECT_GE(bug.height, 9);
    EXPECT_LE(bug.height, 15);

    // The three buffers share the program's heap of about 60 KB with the graphics library's
    // 4 KB fill buffer; keep a margin for the environment and the rest.
    std::size_t total = 0;
    for (const char* name : {"znk.001", "znk.002", "znk.003"}) total += file_bytes(data_dir + "/" + name).size();
    EXPECT_LE(total, 52000u);
}

TEST(Art, FriedSpriteIsPlainlyNotTheBug)
{
    const Picture bug = data_picture("znk.002");
    const Picture fried = data_picture("znk.003");
    ASSERT_EQ(bug.pixels.size(), fried.pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bug.pixels.size(); ++i) differing += bug.pixels[i] != fried.pixels[i];
    EXPECT_GE(differing, bug.pixels.size() / 4);
}

TEST(Art, BugCornersLetTheProbesReadTheBackground)
{
    const Picture bug = data_picture("znk.002");
    EXPECT_EQ(at(bug, bug.width - 1, 0), 0) << "top-right corner";
    EXPECT_EQ(at(bug, 0, bug.height - 1), 0) << "bottom-left corner";
}

// Where the ground line can reach, colour 8 would bound the fill and colour 2 would stop it
// spreading; the line starts at row 300 and climbs at most one row per column.
TEST(Art, BackdropKeepsGroundColoursAboveTheGround)
{
    const Picture backdrop = data_picture("znk.001");
    const int lowest_safe_row = 239;
    for (int y = lowest_safe_row + 1; y < backdrop.height; ++y)
        for (int x = 0; x < backdrop.width; ++x) {
            const uint8_t c = at(backdrop, x, y);
            ASSERT_TRUE(c != 8 && c != 2) << "colour " << int(c) << " at (" << x << ", " << y << ")";
        }
}

// For each screen height: the share of bug positions in the drift box (widened by the one
// pixel that the random step can add) at which a probe of the fried check reads light grey
// from the scene, with the backdrop put at (150, 0) on an otherwise black sky.
TEST(Art, ZapperGridLiesWhereTheBugsGather)
{
    const Picture backdrop = data_picture("znk.001");
    const Picture bug = data_picture("znk.002");
    const int right = bug.width - 1;
    const int bottom = bug.height - 1;
    const uint8_t top_right = at(bug, right, 0);
    const uint8_t bottom_left = at(bug, 0, bottom);

    struct Screen {
        int max_y;
    };
    for (Screen screen : {Screen{479}, Screen{349}, Screen{199}}) {
        auto scene = [&](int x, int y) -> uint8_t {
            const int bx = x - kBackdropX;
            if (y > screen.max_y || y < 0 || bx < 0 || bx >= backdrop.width || y >= backdrop.height) return 0;
            return at(backdrop, bx, y);
        };
        const int x0 = 639 / 3 - 1, x1 = 639 / 2 - 30 + 1;
        const int y0 = screen.max_y / 4 - 1, y1 = screen.max_y / 2 - 40 + 1;
        int positions = 0, grey = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                ++positions;
                grey += scene(x - 1, y) == 7 || scene(x, y - 1) == 7 || (scene(x + right, y) ^ top_right) == 7 ||
                        (scene(x, y + bottom) ^ bottom_left) == 7;
            }
        EXPECT_GE(grey * 10, positions) << "max_y " << screen.max_y << ": " << grey << " of " << positions;
        // and the grid reaches from the top of the box to its bottom
        for (int y = y0; y <= y1; y += 4) {
            bool any = false;
            for (int x = x0; x <= x1 && !any; ++x)
                any = scene(x - 1, y) == 7 || scene(x, y - 1) == 7 || scene(x + right, y) == 7;
            EXPECT_TRUE(any) << "no light grey along row " << y << " of the box, max_y " << screen.max_y;
        }
    }
}

}  // namespace
}  // namespace zapnik
