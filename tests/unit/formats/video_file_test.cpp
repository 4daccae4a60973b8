// Video files as FFmpeg's own programs decode them: the streams, sizes and rates asked for,
// pictures and tones where they were put, a file that is whole at every second while it is
// written (also into a FIFO), and files that cannot be made or fill up.
#include "pc/formats/video/video_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <thread>

#include "pc/hardware/sound/speaker_samples.h"
#include "tests/support/file_text.h"
#include "tests/support/speaker_timelines.h"
#include "tests/support/test_folder.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/video_reading.h"

namespace {

using pc::VideoColour;
using pc::VideoFile;
using pc::VideoFormat;
using pc::VideoKind;

constexpr int kWidth = 320, kHeight = 240;
constexpr unsigned kFps = 30;
// 1600 samples at 48000 a second; it serves below as the tolerance, one frame, for where the tone
// starts and ends.
constexpr int kSamplesPerFrame = VideoFile::kSampleRate / kFps;

struct Rgb8 {
    uint8_t r, g, b;
};
constexpr Rgb8 kSky{0x00, 0x00, 0xAA}, kSquare{0xFF, 0xFF, 0x55};

uint32_t packed(Rgb8 c)
{
    const VideoColour v = pc::video_colour(c.r, c.g, c.b);
    return uint32_t{v.cr} << 16 | uint32_t{v.y} << 8 | v.cb;
}

// A 20 x 20 square over the sky that moves 4 pixels right a frame for the first second,
// then stands; its edges lie between the chroma's 2 x 2 squares, as a picture's pixels shown
// twice as large do.
int square_x(uint64_t frame) { return 12 + 4 * static_cast<int>(std::min<uint64_t>(frame, kFps)); }
// The left edge goes from 12 at frame 0 to 132 at frame 30 and stays there, so the square never
// leaves the 320 x 240 picture and Writer draws it without clipping.
constexpr int kSquareY = 102, kSquareSize = 20;

// What frame n shows, as the RGB a decoder gives back.
std::string expected_rgb(uint64_t frame)
{
    std::string rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, '\0');
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in = x >= square_x(frame) && x < square_x(frame) + kSquareSize && y >= kSquareY &&
                            y < kSquareY + kSquareSize;
            const Rgb8 c = in ? kSquare : kSky;
            char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<char>(c.r), p[1] = static_cast<char>(c.g), p[2] = static_cast<char>(c.b);
        }
    return rgb;
}

// The sound: a 2 kHz tone from 0.5 s to 0.7 s.
const pc::SpeakerTransition kTone[] = {{500 * speaker_timelines::kMs, speaker_timelines::divisor_for(2000)},
                                       {700 * speaker_timelines::kMs, 0}};

// Writes frames [from, to) of the moving square and their sound, the speaker's samples as the
// machine makes them.
class Writer {
public:
    // The callback holds this, so a Writer must stay where it was made. Samples that came before
    // write had set a file would be dropped by take.
    Writer() : sound_(pc::SpeakerSynth::kDefaultVolume, [this](const int16_t* s, std::size_t n) { take(s, n); })
    {
        pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, packed(kSky));
    }

    // Frames must follow on: the square is erased where frame n - 1 had it, so a range that starts
    // past 0 needs the same Writer to have drawn the frames before.
    bool write(VideoFile& file, uint64_t from, uint64_t to, std::string& error)
    {
        file_ = &file;
        for (uint64_t n = from; n < to; ++n) {
            const int old_x = n == 0 ? square_x(0) : square_x(n - 1);
            // Erasing comes before drawing: while the square moves, its old and new places share
            // 16 of their 20 columns, and the other order would wipe those.
            for (int y = kSquareY; y < kSquareY + kSquareSize; ++y)
                for (int x = 0; x < kSquareSize; ++x) {
                    pixels_[static_cast<std::size_t>(y) * kWidth + old_x + x] = packed(kSky);
                }
            for (int y = kSquareY; y < kSquareY + kSquareSize; ++y)
                for (int x = 0; x < kSquareSize; ++x)
                    pixels_[static_cast<std::size_t>(y) * kWidth + square_x(n) + x] = packed(kSquare);
            // One rectangle covers both the old and the new place, as the square only moves right:
            // frame 1 gives x 12 and width 24, a standing square width 20.
            const pc::Rect changed[] = {{old_x, kSquareY, square_x(n) + kSquareSize - old_x, kSquareSize}};
            file.update_picture(pixels_.data(), kWidth, n == 0 ? std::span<const pc::Rect>(whole_) : changed);
            if (!file.add_frames(1, error)) return false;
            // Worked out from the frame number and not by adding up frame lengths, so rounding
            // does not build up: frame 0 ends at 33333333 ns, frame 29 at exactly one second.
            const uint64_t end_ns = (n + 1) * 1'000'000'000 / kFps;
            // A transition belongs to the frame whose half-open span holds it, so none is added
            // twice: 500 ms is the very start of frame 15, 700 ms that of frame 21.
            for (const pc::SpeakerTransition& t : kTone)
                if (t.time_ns >= n * 1'000'000'000 / kFps && t.time_ns < end_ns) sound_.add(t);
            sound_.settle(end_ns);
            // take runs as a callback and cannot return a failure to this loop, so it leaves the
            // reason in error_, which is looked at after each frame.
            if (!error_.empty()) return error = error_, false;
        }
        return true;
    }

    // Belongs after the last write and before the file's own finish, since samples still pass
    // through take into the same VideoFile, which has to be alive.
    void finish_sound(uint64_t end_ns) { sound_.finish(end_ns); }

private:
    void take(const int16_t* s, std::size_t n)
    {
        // After a first error nothing more is sent, which keeps that error's text. The question
        // mark stands in when add_sound fails without a reason, since write knows of a failure
        // only by error_ not being empty.
        if (file_ != nullptr && error_.empty() && !file_->add_sound(s, n, error_) && error_.empty()) error_ = "?";
    }

    std::vector<uint32_t> pixels_;
    const pc::Rect whole_[1] = {{0, 0, kWidth, kHeight}};
    pc::SpeakerSamples sound_;
    VideoFile* file_ = nullptr;
    std::string error_;
};

class VideoFileTest : public test_folder::Test {};

const struct KindCase {
    VideoKind kind;
    const char* name;
    const char* video_codec;
    const char* audio_codec;
} kKinds[] = {{VideoKind::mp4, "clip.mp4", "h264", "aac"}, {VideoKind::webm, "clip.webm", "vp9", "opus"}};

TEST_F(VideoFileTest, PicturesAndSoundDecodeAsTheyWereGiven)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string file = path(k.name);
        {
            // The block ends the VideoFile's life before the file is read back.
            VideoFile video;
            std::string error;
            ASSERT_TRUE(video.open(file, VideoFormat{k.kind, kWidth, kHeight, kFps}, error)) << error;
            Writer writer;
            ASSERT_TRUE(writer.write(video, 0, 2 * kFps, error)) << error;
            writer.finish_sound(2'000'000'000);
            ASSERT_TRUE(video.finish(error)) << error;
            EXPECT_EQ(video.frames(), 2 * kFps);
        }

        const auto v = video_reading::stream_of(file, "video");
        const auto a = video_reading::stream_of(file, "audio");
        ASSERT_FALSE(v.empty());
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(v.at("codec_name"), k.video_codec);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(v.at("width"), std::to_string(kWidth));
        EXPECT_EQ(v.at("height"), std::to_string(kHeight));
        EXPECT_EQ(v.at("r_frame_rate"), "30/1");
        EXPECT_EQ(v.at("avg_frame_rate"), "30/1");
        EXPECT_EQ(v.at("color_space"), "bt709");
        EXPECT_EQ(v.at("color_range"), "tv");
        EXPECT_EQ(a.at("codec_name"), k.audio_codec);
        EXPECT_EQ(a.at("sample_rate"), "48000");
        EXPECT_EQ(a.at("channels"), "1");
        EXPECT_EQ(video_reading::frame_digests(file).size(), 2 * kFps);

        // The square moving (its edges' chroma mixed), and standing still.
        for (const int n : {0, 7, 45}) {
            const auto frames = video_reading::rgb_frames(file, n, 1, kWidth, kHeight);
            ASSERT_EQ(frames.size(), 1u) << n;
            // Lossy codecs do not give the exact colours back, so closeness is asked for: at least
            // 40 dB against the picture drawn for that frame.
            EXPECT_GE(video_reading::psnr(expected_rgb(n), frames[0]), 40) << n;
        }

        // The tone where it was, within a frame, at its pitch.
        const auto sound = video_reading::samples(file);
        EXPECT_GE(sound.size(), 2u * VideoFile::kSampleRate);
        const auto found = tones::find(sound, VideoFile::kSampleRate, speaker_timelines::kThreshold);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].start, 0.5 * VideoFile::kSampleRate, kSamplesPerFrame);
        EXPECT_NEAR(found[0].end, 0.7 * VideoFile::kSampleRate, kSamplesPerFrame);
        // Held to the pitch the divisor gives, which need not be exactly 2000 Hz, within 30 Hz.
        EXPECT_NEAR(found[0].hz, pc::divisor_hz(speaker_timelines::divisor_for(2000)), 2000 * 0.015);
    }
}

TEST_F(VideoFileTest, TheFileIsAWholeVideoUpToItsLastSecondWhileItIsWritten)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        VideoFile video;
        std::string error;
        ASSERT_TRUE(video.open(path(k.name), VideoFormat{k.kind, kWidth, kHeight, kFps}, error)) << error;
        Writer writer;
        ASSERT_TRUE(writer.write(video, 0, 5 * kFps / 2, error)) << error;
        // What a run killed now would leave.
        write_bytes("copy", read_bytes(k.name));
        const auto digests = video_reading::frame_digests(path("copy"));
        // Two and a half seconds, 75 frames, were given without a finish; at least 55 must decode,
        // as the second still being written may be missing.
        EXPECT_GE(digests.size(), 2 * kFps - 5) << "about two seconds are on disk";
        EXPECT_LE(digests.size(), 5 * kFps / 2);
        EXPECT_GE(video_reading::samples(path("copy")).size(), 3u * VideoFile::kSampleRate / 2);
        ASSERT_TRUE(video.finish(error)) << error;
    }
}

TEST_F(VideoFileTest, AFifoGetsAVideoWrittenStraightOn)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string fifo = path("fifo");
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        // Opening a FIFO waits for the other end, and a full one stops its writer, so the reading
        // needs a thread of its own.
        std::thread reader([&] {
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            char chunk[65536];
            for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
                received.append(chunk, static_cast<std::size_t>(n));
            ::close(fd);
        });
        // The reader has the FIFO open once a write end opens without waiting.
        int probe = -1;
        // Opening a write end with O_NONBLOCK fails while nobody reads, so this asks again every
        // millisecond, up to about a second.
        for (int tries = 0; probe < 0 && tries < 1000; ++tries, usleep(1000))
            probe = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(probe, 0);
        std::string error;
        {
            VideoFile video;
            // The probe stays open until the video has its own write end. Closed sooner, it could
            // let the reader see the end and stop; left open, it would keep the reader from ever
            // ending.
            const bool opened = video.open(fifo, VideoFormat{k.kind, kWidth, kHeight, kFps}, error);
            ::close(probe);
            ASSERT_TRUE(opened) << error;
            Writer writer;
            EXPECT_TRUE(writer.write(video, 0, kFps, error)) << error;
            writer.finish_sound(1'000'000'000);
            EXPECT_TRUE(video.finish(error)) << error;
        }
        // The reader appends to received until the last write end closes, so it may be used only
        // after the join.
        reader.join();
        write_bytes(k.name, std::vector<uint8_t>(received.begin(), received.end()));
        EXPECT_EQ(video_reading::frame_digests(path(k.name)).size(), kFps);
    }
}

TEST_F(VideoFileTest, AFileThatCannotBeMadeOrFillsUpSaysWhy)
{
    VideoFile missing;
    std::string error;
    EXPECT_FALSE(missing.open(path("no-such-folder/clip.mp4"), VideoFormat{}, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // A device that takes nothing, as a full disk: the header and the first second of
    // pictures fail together, once; the frames after that are left out.
    const std::string full = path("full");
    // Writes to this device fail with ENOSPC, the reason checked below. Without the right to make
    // it the rest is skipped, but the missing folder has been checked by then.
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs privileges";
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        VideoFile video;
        ASSERT_TRUE(video.open(full, VideoFormat{k.kind, kWidth, kHeight, kFps}, error)) << error;
        Writer writer;
        error.clear();
        EXPECT_FALSE(writer.write(video, 0, 2 * kFps, error));
        EXPECT_EQ(error, std::strerror(ENOSPC));
        EXPECT_TRUE(video.failed());
        EXPECT_LE(video.frames(), kFps);
        error.clear();
        // The failure lasts: later frames and finish are refused as well.
        EXPECT_FALSE(video.add_frames(1, error));
        EXPECT_FALSE(video.finish(error));
    }
}

TEST(VideoKind, IsToldByTheNamesExtension)
{
    EXPECT_EQ(pc::video_kind_of("run.mp4"), VideoKind::mp4);
    EXPECT_EQ(pc::video_kind_of("Runs/Run.MP4"), VideoKind::mp4);
    EXPECT_EQ(pc::video_kind_of("run.webm"), VideoKind::webm);
    // Only what follows the last dot in the last part of the path counts: run.mp4.txt ends in txt,
    // the x in run.mp4/x has no extension, and mp4 alone has no dot.
    for (const char* other : {"run", "run.mp4.txt", "run.avi", "mp4", "run.mp4/", "run.mp4/x", "run.", ""})
        EXPECT_EQ(pc::video_kind_of(other), std::nullopt) << other;
}

}  // namespace
