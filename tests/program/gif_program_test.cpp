// The animated GIF of a run, decoded and put together frame by frame as a viewer shows it:
// its last frame against the machine's snapshot of the screen, its delays against the run's
// time, the palette flashes of the fried effects, and files that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>

#include "pc/formats/png/indexed_png.h"
#include "tests/support/gif_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;
using gif_reading::Colour;
using program_run::lines_of;
using program_run::run;
using testing_pictures::make_picture;

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a 350- or 480-line display shows for an EGA colour value r g b R G B: a primary bit
// gives 0xAA of its colour, a secondary one 0x55.
Colour ega_colour(int v)
{
    const auto channel = [v](int primary, int secondary) {
        return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
    };
    return Colour{channel(2, 5), channel(1, 4), channel(0, 3)};
}

class GifOfARun : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        // A night sky with a light-grey block where the bugs drift, so that they are fried.
        write_file(dir / "znk.001", make_picture(300, 220, [](int c, int r) {
                       if (c >= 55 && c <= 145 && r >= 110 && r <= 205) return 7;
                       return r < 20 ? 1 : (c * 7 + r * 3) % 5 == 0 ? 9 : 0;
                   }));
        const auto sprite = [](int colour) {
            return make_picture(16, 12, [colour](int c, int r) {
                return (c == 0 || c == 15) && (r == 0 || r == 11) ? 0 : colour;
            });
        };
        write_file(dir / "znk.002", sprite(4));
        // Put over light grey by exclusive or, 9 gives 14: the fried sprite shows in the
        // entry that flashes.
        write_file(dir / "znk.003", sprite(9));
    }

    // A run on the virtual clock at 60 frames a second, with a GIF, a snapshot and a trace.
    program_run::Result play(const std::string& keys, std::map<std::string, std::string> extra = {})
    {
        extra.emplace("ZAPNIK_CLOCK", "virtual");
        extra.emplace("ZAPNIK_TIME", "1000");
        extra.emplace("ZAPNIK_KEYS", keys);
        extra.emplace("ZAPNIK_GIF", (dir / "run.gif").string());
        extra.emplace("ZAPNIK_SNAPSHOT", (dir / "run.png").string());
        extra.emplace("ZAPNIK_TRACE", (dir / "trace.txt").string());
        auto r = run(dir, {}, extra, program_run::Input::dev_null);
        trace = lines_of(program_run::slurp(dir / "trace.txt"));
        return r;
    }

    std::vector<std::string> trace;
};

TEST_F(GifOfARun, ItsFramesAddUpToTheSnapshotAndItsDelaysToTheRunsTime)
{
    struct Case {
        const char* adapter;
        const char* keys;
        int height;
    };
    for (const Case c :
         {Case{"vga", "0:32 1:13", 480}, Case{"ega", "0:32 400:13", 350}, Case{"vga", "0:32 1200:113", 480}}) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.keys);
        const auto r = play(c.keys, {{"ZAPNIK_ADAPTER", c.adapter}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");

        // The flashes: each value entry 14 is given, in turn, is the colour of entry 14 in
        // the frames from then on (62 at start).
        std::vector<Colour> flashes{ega_colour(62)};
        long polls = 0, delay_ms = 0;
        for (const auto& line : trace) {
            if (line.rfind("setpalette 14 ", 0) == 0 && ega_colour(std::stoi(line.substr(14))) != flashes.back())
                flashes.push_back(ega_colour(std::stoi(line.substr(14))));
            if (line.rfind("delay ", 0) == 0) delay_ms += std::stol(line.substr(6));
            if (line.rfind("kbhit", 0) == 0) ++polls;
        }
        std::vector<Colour> entry_14;       // as the frames have it, each change once
        std::vector<Colour> fried_colours;  // of entry 14 in frames that draw pixels of it
        gif_reading::Animation gif;
        std::string error;
        ASSERT_TRUE(gif_reading::read((dir / "run.gif").string(), gif, error,
                                      [&](const gif_reading::Frame& f, const std::vector<Colour>&) {
                                          ASSERT_GT(f.colours.size(), 16u);
                                          if (entry_14.empty() || entry_14.back() != f.colours[14])
                                              entry_14.push_back(f.colours[14]);
                                          if (std::count(f.indices.begin(), f.indices.end(), 14) > 0)
                                              fried_colours.push_back(f.colours[14]);
                                      }))
            << error;
        EXPECT_EQ(entry_14, flashes);
        if (polls > 1000) {  // the sprite shows in each of the three colours
            for (const int flash : {62, 57, 60})
                EXPECT_NE(std::find(fried_colours.begin(), fried_colours.end(), ega_colour(flash)), fried_colours.end())
                    << flash;
        }

        pc::PngImage snapshot;
        ASSERT_TRUE(pc::read_png((dir / "run.png").string(), snapshot, error)) << error;
        ASSERT_EQ(gif.width, 640);
        ASSERT_EQ(gif.height, c.height);
        ASSERT_EQ(snapshot.height, c.height);
        std::vector<Colour> shot;
        for (const uint8_t i : snapshot.indices)
            shot.push_back(Colour{snapshot.palette[i].r, snapshot.palette[i].g, snapshot.palette[i].b});
        EXPECT_TRUE(gif.canvas == shot) << "the last frame is not the screen as graphics closed";
        EXPECT_TRUE(gif.loops);

        // From the first key poll on, each poll is a 60th of a second, each delay its time.
        ASSERT_GE(polls, 1);
        const uint64_t run_ns = polls * (1'000'000'000 / 60) + delay_ms * 1'000'000;
        unsigned total_cs = 0;
        for (const auto& f : gif.frames) total_cs += f.delay_cs;
        EXPECT_EQ(total_cs, run_ns / 10'000'000);
        // After the first, each frame is what changed.
        ASSERT_FALSE(gif.frames.empty());
        EXPECT_EQ(gif.frames[0].w * gif.frames[0].h, 640 * c.height);
        for (std::size_t i = 1; i < gif.frames.size(); ++i)
            ASSERT_LT(gif.frames[i].w * gif.frames[i].h, 640 * c.height / 2) << "frame " << i;
        if (polls > 1000) {
            EXPECT_GT(flashes.size(), 6u);
            EXPECT_GT(gif.frames.size(), static_cast<std::size_t>(polls) / 2);
        }
    }
}

TEST_F(GifOfARun, AReplayOnTheVirtualClockRendersTheRunsGif)
{
    auto r = play("0:32 400:113", {{"ZAPNIK_RECORD", (dir / "run.txt").string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string recorded = program_run::slurp(dir / "run.gif");
    ASSERT_GT(recorded.size(), 1000u);
    r = run(dir, {"--replay=run.txt", "--clock=virtual", "--gif=replay.gif"}, {}, program_run::Input::dev_null);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(program_run::slurp(dir / "replay.gif") == recorded);
}

TEST_F(GifOfARun, AFileThatCannotBeMadeIsABadSettingAndOneThatFillsUpIsSaidOnce)
{
    auto r = play("0:32 5:13", {{"ZAPNIK_GIF", (dir / "no-such-folder" / "run.gif").string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot write the GIF '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;

    // Play goes on; the status says that the GIF is not complete.
    r = play("0:32 300:13", {{"ZAPNIK_GIF", "/dev/full"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("You fried"), std::string::npos);
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"zapnik: ZAPNIK_GIF: cannot write the GIF '/dev/full': No "
                                                        "space left on device; the recording stops here"});
}

}  // namespace
