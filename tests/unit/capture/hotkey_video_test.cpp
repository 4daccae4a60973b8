// The window's video hotkey: a press starts a video in the user's videos folder and the next
// one saves it, each said as the GIF hotkey says it; a folder that cannot be made is said.
#include "pc/capture/hotkey_video.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "pc/formats/video/video_file.h"
#include "pc/machine/machine.h"
#include "tests/support/test_folder.h"
#include "tests/support/video_reading.h"

namespace {

namespace fs = std::filesystem;

// The recorder hooks into the one machine that pc::machine() hands to every test, so the clock,
// speaker, settings and watcher lists are put back before each test, and the lists are emptied
// again after it.
class WindowVideoTest : public test_folder::Test {
protected:
    void SetUp() override
    {
        // The base class comes first, as the test's folder is needed on the next line.
        test_folder::Test::SetUp();
        fs::create_directories(dir / ".config");
        auto& m = pc::machine();
        m.clock = pc::Clock(true);
        m.speaker = pc::Speaker();
        m.settings = pc::Settings();
        forget_watchers();
    }
    void TearDown() override
    {
        forget_watchers();
        test_folder::Test::TearDown();
    }
    // The lists are emptied without calling what is in them, so no callback of a finished test
    // runs in the next one.
    static void forget_watchers()
    {
        auto& m = pc::machine();
        m.screen_watchers.clear();
        m.wait_watchers.clear();
        m.graphics_closing.clear();
        m.shutdown_hooks.clear();
        m.console.text_sinks.clear();
    }

    // Only HOME is answered, so the folders of the user running the tests play no part and .config
    // is looked for inside the test's folder.
    pc::Lookup home() const
    {
        return [home = dir.string()](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "HOME") return home;
            return std::nullopt;
        };
    }

    // Machine time passes by ms, a frame's wait at a time.
    static void play_for(int ms)
    {
        auto& m = pc::machine();
        // Time moves in whole steps of 10 ms, so 500 takes 50 steps and 15 would take 2. Watchers
        // must not add to or remove from the list while they are called, as the loop is walking
        // it.
        for (int waited = 0; waited < ms; waited += 10) {
            m.clock.advance_ns(10'000'000);
            for (const auto& watch : m.wait_watchers) watch(m.timeline_ns());
        }
    }
};

TEST_F(WindowVideoTest, APressStartsAVideoInTheVideosFolderAndTheNextSavesIt)
{
    // The Clips folder does not exist yet; the first press has to make it.
    std::ofstream(dir / ".config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Clips\"\n";
    std::vector<std::string> said;
    pc::WindowVideo video([&](const std::string& line) { said.push_back(line); }, home());
    auto& m = pc::machine();
    testing::internal::CaptureStderr();
    if (!pc::VideoFile::available()) {
        video.toggle(m);
        EXPECT_EQ(said, std::vector<std::string>{"Video not recorded: this build makes no video files"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "zapnik: video recording failed: this build makes no video files\n");
        return;
    }
    // The second round shows that a saved video is not overwritten: 001 is taken, so the next file
    // is 002.
    for (int n = 0; n < 2; ++n) {
        video.toggle(m);
        EXPECT_TRUE(video.recording());
        play_for(500);
        video.toggle(m);
        EXPECT_FALSE(video.recording());
    }
    // Taking the text also ends the capture, so it is read once and kept for the checks below.
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string first = (dir / "Clips" / "zapnik-001.mp4").string();
    const std::string second = (dir / "Clips" / "zapnik-002.mp4").string();
    EXPECT_EQ(said, (std::vector<std::string>{"Recording video (Ctrl+F8 stops): " + first, "Video saved: " + first,
                                              "Recording video (Ctrl+F8 stops): " + second, "Video saved: " + second}));
    EXPECT_EQ(err, "zapnik: recording video " + first + "\nzapnik: video " + first + "\nzapnik: recording video " +
                       second + "\nzapnik: video " + second + "\n");
    for (const auto& file : {first, second}) {
        // 500 ms of machine time at 60 frames a second is 30 frames, however long the test really
        // takes.
        EXPECT_EQ(video_reading::frame_digests(file).size(), 30u) << "half a second at 60 frames a second";
        EXPECT_EQ(video_reading::stream_of(file, "video").at("width"), "1280");
    }
}

TEST_F(WindowVideoTest, AFolderThatCannotBeMadeIsSaid)
{
    if (!pc::VideoFile::available()) GTEST_SKIP() << "this build makes no video files";
    // A plain file stands where a parent folder is needed, so making Clips below it fails whatever
    // the user's permissions are.
    std::ofstream(dir / "file") << "not a folder";
    std::ofstream(dir / ".config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/file/Clips\"\n";
    std::vector<std::string> said;
    pc::WindowVideo video([&](const std::string& line) { said.push_back(line); }, home());
    testing::internal::CaptureStderr();
    video.toggle(pc::machine());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(video.recording());
    ASSERT_EQ(said.size(), 1u);
    // Finding the text at position 0 means the message starts with it. The rest is the system's
    // own reason, whose wording varies and is left unchecked.
    EXPECT_EQ(said[0].rfind("Video not recorded: cannot make the folder " + (dir / "file" / "Clips").string() + ": ",
                            0),
              0u)
        << said[0];
    EXPECT_EQ(err.rfind("zapnik: video recording failed: cannot make the folder ", 0), 0u) << err;
}

}  // namespace
