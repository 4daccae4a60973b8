// Outputs written as the run goes, on a disk that fills during the run: the file is left
// whole up to its last whole piece (a GIF with its trailer, a trace's line), and the run
// says so once and ends with status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gif_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/pictures.h"

namespace {

using program_run::lines_of;
using program_run::slurp;

class FullDisk : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        // Stars that the bugs' frames change little: many small frames.
        write_bytes("znk.001", testing_pictures::make_picture(300, 220, [](int c, int r) {
                        return (c * 7 + r * 3) % 5 == 0 ? 9 : 0;
                    }));
        write_bytes("znk.002", testing_pictures::solid_picture(16, 12, 4));
        write_bytes("znk.003", testing_pictures::solid_picture(16, 12, 14));
    }

    // A run of 2000 frames on the virtual clock with settings, its files limited to limit
    // bytes (none when 0).
    program_run::Result play(std::map<std::string, std::string> settings, long limit)
    {
        settings.emplace("ZAPNIK_CLOCK", "virtual");
        settings.emplace("ZAPNIK_TIME", "1000");
        settings.emplace("ZAPNIK_KEYS", "0:32 2000:113");
        program_run::Launch how;
        how.file_size_limit = limit;
        return program_run::run(dir, {}, settings, how);
    }
};

TEST_F(FullDisk, TheGifEndsWithItsLastWholeFrameAndItsTrailer)
{
    ASSERT_EQ(play({{"ZAPNIK_GIF", "whole.gif"}}, 0).status, 0);
    const std::string whole = slurp(dir / "whole.gif");
    gif_reading::Animation all;
    std::string error;
    ASSERT_TRUE(gif_reading::read((dir / "whole.gif").string(), all, error)) << error;

    // Room for the start of the animation, and a little more than an end-of-second's frames.
    constexpr long kRoom = 60000;
    ASSERT_GT(whole.size(), 2u * kRoom) << "the animation fits: a weak test";
    const auto r = play({{"ZAPNIK_GIF", "cut.gif"}}, kRoom);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("You fried"), std::string::npos) << "play went on";
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"zapnik: ZAPNIK_GIF: cannot write the GIF 'cut.gif': File too "
                                                        "large; the recording stops here"});
    const std::string cut = slurp(dir / "cut.gif");
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), ';') << "no trailer";
    gif_reading::Animation kept;
    ASSERT_TRUE(gif_reading::read((dir / "cut.gif").string(), kept, error)) << error;
    ASSERT_GT(kept.frames.size(), 1u);
    ASSERT_LT(kept.frames.size(), all.frames.size());
    // The frames kept are the animation's first, and the last of them ends where the disk
    // had no room for another.
    EXPECT_EQ(whole.compare(0, cut.size() - 1, cut, 0, cut.size() - 1), 0) << "not the animation's start";
    EXPECT_GT(cut.size(), static_cast<std::size_t>(kRoom) - 4096) << "frames the disk had room for are missing";
}

TEST_F(FullDisk, TheTraceEndsWithItsLastWholeLine)
{
    ASSERT_EQ(play({{"ZAPNIK_TRACE", "whole.txt"}}, 0).status, 0);
    const std::string whole = slurp(dir / "whole.txt");
    constexpr long kRoom = 30001;  // not at a line's end
    ASSERT_GT(whole.size(), 2u * kRoom);
    const auto r = play({{"ZAPNIK_TRACE", "cut.txt"}}, kRoom);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("You fried"), std::string::npos) << "play went on";
    EXPECT_EQ(lines_of(r.err),
              std::vector<std::string>{
                  "zapnik: ZAPNIK_TRACE: cannot write the trace file 'cut.txt': File too large; tracing stops here"});
    const std::string cut = slurp(dir / "cut.txt");
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), '\n') << "the trace ends mid-line";
    EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << "not the trace's start";
    EXPECT_GT(cut.size(), static_cast<std::size_t>(kRoom) - 128) << "lines the disk had room for are missing";
}

}  // namespace
