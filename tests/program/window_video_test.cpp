// Ctrl+F8 in a real window on a private X server: one press starts a video of what the
// window shows, with its sound, in the user's videos folder, the next saves it; one still
// recording when the window closes is ended whole.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "pc/hardware/video/text_screen.h"
#include "tests/support/video_pictures.h"
#include "tests/support/video_reading.h"
#include "tests/support/window_session.h"

namespace {

using window_session::Program;

class WindowVideo : public window_session::WindowSession {};

TEST_F(WindowVideo, CtrlF8RecordsWhatTheWindowShowsWithItsSound)
{
    // The videos folder: XDG_VIDEOS_DIR of ~/.config/user-dirs.dirs, else ~/Videos.
    Program p(dir,
              {{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_SOUND", "off"}, {"HOME", dir.string()}, {"ZAPNIK_TRACE", "trace.txt"}});
    const std::string folder = dir.string() + "/Videos/";
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0")) << p.trace();

    // One press starts a video, the next saves it: the frames in between, with their sound.
    ASSERT_TRUE(x.key(w, "ctrl+F8"));
    ASSERT_TRUE(p.err_has("zapnik: recording video " + folder + "zapnik-001.mp4\n")) << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(x.key(w, "ctrl+F8"));
    ASSERT_TRUE(p.err_has("zapnik: video " + folder + "zapnik-001.mp4\n")) << p.err();
    const std::string first = folder + "zapnik-001.mp4";
    const auto v = video_reading::stream_of(first, "video");
    ASSERT_FALSE(v.empty()) << "the video does not decode";
    EXPECT_EQ(v.at("codec_name"), "h264");
    EXPECT_EQ(v.at("width"), "1280");
    EXPECT_EQ(v.at("height"), "960");
    EXPECT_EQ(v.at("r_frame_rate"), "60/1");
    EXPECT_EQ(video_reading::stream_of(first, "audio").at("codec_name"), "aac");
    const auto frames = video_reading::frame_digests(first);
    EXPECT_GE(frames.size(), 40u) << "0.8 s at 60 frames a second";
    EXPECT_LT(frames.size(), 8u * 60);
    EXPECT_GT(std::set<std::string>(frames.begin(), frames.end()).size(), 10u) << "the bugs move";
    const auto sound = video_reading::samples(first);
    EXPECT_NEAR(static_cast<double>(sound.size()), frames.size() * 800.0, 4800) << "the sound is as long";

    // Another goes on past play, to the score on the text screen, until the window closes.
    ASSERT_TRUE(x.key(w, "ctrl+F8"));
    ASSERT_TRUE(p.err_has("zapnik: recording video " + folder + "zapnik-002.mp4\n")) << p.err();
    ASSERT_TRUE(x.key(w, "q"));
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.close_window(w);
    EXPECT_EQ(p.wait(10), 0) << p.err();
    EXPECT_NE(p.err().find("zapnik: video " + folder + "zapnik-002.mp4\n"), std::string::npos) << p.err();
    const std::string second = folder + "zapnik-002.mp4";
    const std::string bytes = file_text::slurp(second);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.compare(bytes.size() - 12, 4, "mfro"), 0) << "the video was cut short";
    const int last = static_cast<int>(video_reading::frame_digests(second).size()) - 1;
    const auto shown = video_reading::rgb_frames(second, last, 1, video_pictures::kWidth, video_pictures::kHeight);
    ASSERT_EQ(shown.size(), 1u);
    pc::TextScreen text;
    text.write(p.out().substr(p.out().find("You fried")));
    std::vector<uint8_t> text_pixels;
    EXPECT_GE(video_reading::psnr(video_pictures::shown_rgb(pc::text_frame(text, text_pixels)), shown[0]), 40)
        << "the last frame is not the score";
}

}  // namespace
