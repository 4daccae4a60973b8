// The video of a run, decoded with Debian's ffprobe and ffmpeg: its streams, sizes and
// rates, its frames against the screen's snapshots and the text screen as the window shows
// them, its sound against the WAV's, a replay's video against the live run's, the files that
// cannot be written, and what a run killed in play or at its title leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "pc/formats/png/indexed_png.h"
#include "pc/hardware/video/text_screen.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/video_pictures.h"
#include "tests/support/video_reading.h"

namespace {

namespace fs = std::filesystem;
using program_run::lines_of;

using video_pictures::kHeight;
using video_pictures::kWidth;
using video_pictures::luma_of;
using video_pictures::shown_rgb;
constexpr uint64_t kSecond = 1'000'000'000;
// The seed and the end of a run that fries three bugs in its 300 frames.
constexpr const char* kSeed = "38";
constexpr const char* kKeys = "0:32 300:113";

// The machine time of each key poll of a run, from its trace, at fps frames a second: each
// poll is a frame, each delay its time.
std::vector<uint64_t> poll_times(const std::string& trace, unsigned fps)
{
    std::vector<uint64_t> times;
    uint64_t now = 0;
    for (const auto& line : lines_of(trace)) {
        if (line.rfind("kbhit", 0) == 0) {
            times.push_back(now);
            now += kSecond / fps;
        } else if (line.rfind("delay ", 0) == 0) {
            now += std::stoull(line.substr(6)) * 1'000'000;
        }
    }
    return times;
}

// The first video frame at or after machine time t_ns.
uint64_t frame_at(uint64_t t_ns, unsigned fps)
{
    uint64_t k = t_ns * fps / kSecond;
    while (k * kSecond / fps < t_ns) ++k;
    return k;
}

class VideoOfARun : public test_folder::Test {
protected:
    // A seeded run on the virtual clock with the game's data files.
    program_run::Result play(std::vector<std::string> args, const std::string& keys = kKeys,
                             std::map<std::string, std::string> settings = {})
    {
        args.insert(args.begin(), "--no-config");
        settings.emplace("ZAPNIK_DATA", ZAPNIK_DATA);
        settings.emplace("ZAPNIK_CLOCK", "virtual");
        settings.emplace("ZAPNIK_TIME", kSeed);
        settings.emplace("ZAPNIK_KEYS", keys);
        return program_run::run(dir, args, settings);
    }
};

TEST_F(VideoOfARun, HasItsStreamsFramesAndTheWavsSound)
{
    const struct {
        const char* adapter;
        unsigned fps;
        const char* file;
        const char* video_codec;
        const char* audio_codec;
    } cases[] = {
        {"vga", 60, "run.mp4", "h264", "aac"},
        {"ega", 30, "run.webm", "vp9", "opus"},
        {"ega-200", 60, "run.webm", "vp9", "opus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.file);
        const auto r = play({"--adapter=" + std::string(c.adapter), "--fps=" + std::to_string(c.fps),
                             "--video=" + std::string(c.file), "--wav=run.wav", "--trace=trace.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string file = path(c.file);
        const auto v = video_reading::stream_of(file, "video");
        const auto a = video_reading::stream_of(file, "audio");
        ASSERT_FALSE(v.empty() || a.empty());
        EXPECT_EQ(v.at("codec_name"), c.video_codec);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(v.at("width"), "1280");
        EXPECT_EQ(v.at("height"), "960");
        const std::string rate = std::to_string(c.fps) + "/1";
        EXPECT_EQ(v.at("r_frame_rate"), rate);
        EXPECT_EQ(v.at("avg_frame_rate"), rate);
        EXPECT_EQ(a.at("codec_name"), c.audio_codec);
        EXPECT_EQ(a.at("sample_rate"), "48000");

        // A frame for each tick of the frame rate until the end: the polls, the fried
        // effects' delays and the closing beep.
        const auto polls = poll_times(program_run::slurp(dir / "trace.txt"), c.fps);
        ASSERT_EQ(polls.size(), 300u);
        const uint64_t end_ns = polls.back() + kSecond / c.fps + 250'000'000;
        EXPECT_EQ(video_reading::frame_digests(file).size(), frame_at(end_ns, c.fps));

        // Every tone of the WAV, at its time within a frame and at its pitch.
        std::vector<int16_t> wav;
        {
            const std::string bytes = program_run::slurp(dir / "run.wav");
            ASSERT_GT(bytes.size(), 44u);
            wav.resize((bytes.size() - 44) / 2);
            std::memcpy(wav.data(), bytes.data() + 44, wav.size() * 2);
        }
        const int threshold = 4096;
        const auto wanted = tones::find(wav, 48000, threshold);
        const auto got = tones::find(video_reading::samples(file), 48000, threshold);
        ASSERT_GE(wanted.size(), 30u) << "three fried bugs' chirps and the beep";
        for (const auto& w : wanted) {
            const auto near = std::find_if(got.begin(), got.end(), [&](const tones::Tone& g) {
                return std::abs(g.start - w.start) <= 48000.0 / c.fps && std::abs(g.hz - w.hz) <= 0.015 * w.hz;
            });
            EXPECT_NE(near, got.end()) << "a tone of " << w.hz << " Hz at sample " << w.start;
        }
    }
}

// The pictures are held to the window's in luma (Y') in every mode, and in RGB as well at
// 480 lines. In 4:2:0 each 2 x 2 square of the video has one colour: at 480 lines a screen
// pixel shown twice as large is a square of its own and the colours come back whole, but the
// 350 and 200 lines are shown 2.74 and 4.8 times as tall, so that rows of two colours meet
// inside a square and share its chroma there (in RGB 31.7 dB at 350 lines and 33.1 dB at 200,
// measured), which no encoder of yuv420p can avoid.
TEST_F(VideoOfARun, ChosenFramesShowTheirScreensAsTheWindowDoes)
{
    const struct {
        const char* adapter;
        const char* file;
    } cases[] = {{"vga", "run.webm"}, {"ega", "run.mp4"}, {"ega-200", "run.webm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter);
        const std::string mode = std::string("--adapter=") + c.adapter, video = path(c.file);
        auto r = play({mode, std::string("--video=") + c.file});
        ASSERT_EQ(r.status, 0) << r.err;
        // The screen at a chosen poll is the snapshot of the same run ended there.
        for (const int poll : {40, 170, 300}) {
            SCOPED_TRACE(poll);
            r = play({mode, "--snapshot=shot.png", "--trace=trace.txt"}, "0:32 " + std::to_string(poll) + ":113");
            ASSERT_EQ(r.status, 0) << r.err;
            pc::PngImage shot;
            std::string error;
            ASSERT_TRUE(pc::read_png(path("shot.png"), shot, error)) << error;
            pc::Frame frame{shot.indices.data(), shot.width, shot.height, {}};
            for (std::size_t i = 0; i < 16 && i < shot.palette.size(); ++i) frame.colours[i] = shot.palette[i];
            const uint64_t at_ns = poll_times(program_run::slurp(dir / "trace.txt"), 60).back();
            const int n = static_cast<int>(frame_at(at_ns, 60));
            const auto luma = video_reading::luma_frames(video, n, 1, kWidth, kHeight);
            ASSERT_EQ(luma.size(), 1u);
            const std::string shown = shown_rgb(frame);
            EXPECT_GE(video_reading::psnr(luma_of(shown), luma[0]), 40);
            if (std::string(c.adapter) == "vga") {
                const auto frames = video_reading::rgb_frames(video, n, 1, kWidth, kHeight);
                ASSERT_EQ(frames.size(), 1u);
                EXPECT_GE(video_reading::psnr(shown, frames[0]), 40);
            }
        }
        // The last frame: the score on the text screen.
        pc::TextScreen text;
        text.write(r.out.substr(r.out.find("You fried")));
        std::vector<uint8_t> text_pixels;
        const auto frames =
            video_reading::rgb_frames(video, static_cast<int>(video_reading::frame_digests(video).size()) - 1, 1,
                                      kWidth, kHeight);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_GE(video_reading::psnr(shown_rgb(pc::text_frame(text, text_pixels)), frames[0]), 40);
    }
}

TEST_F(VideoOfARun, AReplaysVideoIsTheLiveRunsFrameForFrame)
{
    for (const char* kind : {"mp4", "webm"}) {
        SCOPED_TRACE(kind);
        const std::string live = std::string("live.") + kind, replay = std::string("replay.") + kind;
        auto r = play({"--record=run.txt", "--video=" + live}, "0:32 120:113");
        ASSERT_EQ(r.status, 0) << r.err;
        r = program_run::run(dir, {"--no-config", "--replay=run.txt", "--clock=virtual", "--video=" + replay},
                             {{"ZAPNIK_DATA", ZAPNIK_DATA}});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto live_frames = video_reading::frame_digests(path(live));
        EXPECT_GT(live_frames.size(), 120u);
        EXPECT_EQ(video_reading::frame_digests(path(replay)), live_frames);
        EXPECT_EQ(video_reading::samples(path(replay)), video_reading::samples(path(live)));
    }
}

TEST_F(VideoOfARun, AFileThatCannotBeWrittenIsSaidWithItsStatus)
{
    const std::string full = path("full.webm");
    const bool have_full = mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;  // takes no byte
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        std::string said;
        bool plays;
    } cases[] = {
        {{"--video=run.avi"},
         {},
         2,
         "zapnik: --video must be a file name ending in .mp4 (H.264 and AAC) or .webm (VP9 and Opus), not 'run.avi' "
         "(zapnik --help lists the options)",
         false},
        {{"--video=run"},
         {},
         2,
         "zapnik: --video must be a file name ending in .mp4 (H.264 and AAC) or .webm (VP9 and Opus), not 'run' "
         "(zapnik --help lists the options)",
         false},
        {{"--wav=new.wav", "--video=no-such-folder/run.mp4"},
         {},
         2,
         "zapnik: --video: cannot write the video 'no-such-folder/run.mp4': No such file or directory",
         false},
        {{},
         {{"ZAPNIK_VIDEO", "full.webm"}},
         1,
         "zapnik: ZAPNIK_VIDEO: cannot write the video 'full.webm': No space left on device; the recording stops "
         "here",
         true},
    };
    for (const auto& c : cases) {
        if (c.plays && !have_full) {
            std::cout << "no device: mknod needs privileges; the full disk's row is left out\n";
            continue;
        }
        SCOPED_TRACE(c.said);
        const auto r = play(c.args, "0:32 100:113", c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{c.said});
        EXPECT_EQ(r.out.find("You fried") != std::string::npos, c.plays) << r.out;
        EXPECT_FALSE(fs::exists(dir / "new.wav")) << "the outputs made for the run are taken away again";
    }
}

// Whether the video was ended, not cut short: its end is written. The MP4's last box is the
// fragments' index with its own end box (mfro); the WebM's header is given its length once
// the file ends.
bool ended_whole(const std::string& file, const std::string& kind)
{
    if (kind == "mp4") {
        const std::string bytes = program_run::slurp(file);
        return bytes.size() > 16 && bytes.compare(bytes.size() - 12, 4, "mfro") == 0;
    }
    const auto format = video_reading::format_of(file);
    return format.count("duration") != 0 && format.at("duration") != "N/A";
}

// A disk that fills during the run: the video keeps the whole seconds the disk had room for,
// which play, and the run says so once, plays on and ends with status 1.
TEST_F(VideoOfARun, OnADiskThatFillsTheVideoEndsWithItsLastWholePiece)
{
    for (const std::string kind : {"mp4", "webm"}) {
        SCOPED_TRACE(kind);
        auto r = play({"--video=whole." + kind});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string whole = program_run::slurp(dir / ("whole." + kind));
        const auto all_frames = video_reading::frame_digests(path("whole." + kind));
        const long room = static_cast<long>(whole.size() / 2);

        program_run::Launch how;
        how.file_size_limit = room;
        r = program_run::run(
            dir, {"--no-config", "--video=cut." + kind},
            {{"ZAPNIK_DATA", ZAPNIK_DATA}, {"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_TIME", kSeed}, {"ZAPNIK_KEYS", kKeys}},
            how);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("You fried"), std::string::npos) << "play went on";
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"zapnik: --video: cannot write the video 'cut." + kind +
                                                            "': File too large; the recording stops here"});
        // The file ends where the whole video's next piece (a fragment, a cluster) starts,
        // which the disk had no room for; before that it holds the whole video's bytes (the
        // WebM's header is given its length only when the file ends).
        const std::string cut = program_run::slurp(dir / ("cut." + kind));
        const std::string piece = kind == "mp4" ? "moof" : "\x1F\x43\xB6\x75";
        const std::size_t piece_at = kind == "mp4" ? 4 : 0;
        ASSERT_LT(cut.size(), static_cast<std::size_t>(room)) << "the file ends inside a piece";
        ASSERT_GT(cut.size(), 4096u);
        EXPECT_EQ(whole.compare(cut.size() + piece_at, piece.size(), piece), 0) << "the file ends inside a piece";
        EXPECT_EQ(whole.compare(4096, cut.size() - 4096, cut, 4096), 0) << "not the video's start";
        const std::size_t next = whole.find(piece, cut.size() + piece_at + piece.size());
        EXPECT_GT(next == std::string::npos ? whole.size() : next - piece_at, static_cast<std::size_t>(room))
            << "the disk had room for another piece";
        const auto frames = video_reading::frame_digests(path("cut." + kind));
        ASSERT_GE(frames.size(), 60u);
        EXPECT_LT(frames.size(), all_frames.size());
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), all_frames.begin())) << "not the video's start";
    }
}

// Closing the terminal sends SIGHUP, then SIGCONT and SIGHUP again: the video is ended all
// the same, whole, and plays to the moment the run stopped.
TEST_F(VideoOfARun, AStoppedRunEndsItsVideoHoweverManySignalsCome)
{
    for (const std::string kind : {"mp4", "webm"}) {
        SCOPED_TRACE(kind);
        program_run::Launch how;
        how.signal_after_ms = 1500;
        how.signal = SIGHUP;
        how.more_signals = {SIGCONT, SIGHUP};
        how.more_signals_apart_ms = 1;
        how.give_up_after_ms = 20000;
        const auto r = program_run::run(
            dir, {"--no-config", "--video=run." + kind},
            {{"ZAPNIK_DATA", ZAPNIK_DATA}, {"ZAPNIK_TIME", kSeed}, {"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_FPS", "60"}}, how);
        EXPECT_EQ(r.status, 128 + SIGHUP) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string file = path("run." + kind);
        EXPECT_TRUE(ended_whole(file, kind)) << "the video was cut short";
        const auto frames = video_reading::frame_digests(file);
        EXPECT_GE(frames.size(), 30u) << "the half second of play at least";
        EXPECT_LE(frames.size(), 20u * 60);
        EXPECT_GE(video_reading::samples(file).size(), frames.size() * 800 - 4800) << "the sound is cut short";
    }
}

// Runs the program on the real clock in dir with input from a pipe that stays open and
// silent, kills it after_ms after play (or the title) started, and gives the files it left.
std::set<std::string> killed_run(const fs::path& dir, const std::vector<std::string>& args, bool start_play,
                                 int after_ms)
{
    int input[2];
    if (pipe(input) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(input[0], 0);
        dup2(null, 1);
        dup2(null, 2);
        ::close(input[1]);
        std::vector<std::string> all{"--no-config", "--trace=trace.txt"};
        if (start_play) all.push_back("--keys=0:32");
        all.insert(all.end(), args.begin(), args.end());
        program_run::exec_program(all, program_run::environment({{"ZAPNIK_DISPLAY", "headless"},
                                                                 {"ZAPNIK_DATA", ZAPNIK_DATA},
                                                                 {"ZAPNIK_TIME", kSeed}}));
    }
    ::close(input[0]);
    bool started = false;
    for (int waited_ms = 0; !started && waited_ms < 20000; waited_ms += 20) {
        // The trace is made at start, just before the title; its first poll is play's.
        started = start_play ? program_run::slurp(dir / "trace.txt").find("kbhit") != std::string::npos
                             : fs::exists(dir / "trace.txt");
        usleep(20000);
    }
    if (started) usleep(static_cast<useconds_t>(after_ms) * 1000);
    kill(pid, SIGKILL);
    program_run::wait_for(pid, 10000);
    ::close(input[1]);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return started ? names : std::set<std::string>{};
}

TEST_F(VideoOfARun, AKilledRunLeavesAVideoUpToAboutItsLastSecond)
{
    for (const char* kind : {"mp4", "webm"}) {
        SCOPED_TRACE(kind);
        const std::string name = std::string("run.") + kind;
        const auto left = killed_run(dir, {"--video=" + name}, true, 2500);
        EXPECT_EQ(left, (std::set<std::string>{name, "trace.txt"})) << "nothing else is left";
        const auto frames = video_reading::frame_digests(path(name));
        EXPECT_GE(frames.size(), 60u) << "a second of play at least";
        EXPECT_LE(frames.size(), 4u * 60);
        EXPECT_GE(video_reading::samples(path(name)).size(), 48000u);
        fs::remove(dir / name);
        fs::remove(dir / "trace.txt");
    }
}

TEST_F(VideoOfARun, ALongWaitForAKeyIsOnDiskAsItPasses)
{
    // At the title nothing but the key ends the wait; the streams are kept whole all the same.
    killed_run(dir, {"--video=run.mp4", "--wav=run.wav"}, false, 2500);
    EXPECT_GE(video_reading::frame_digests(path("run.mp4")).size(), 60u);
    const std::string wav = program_run::slurp(dir / "run.wav");
    ASSERT_GE(wav.size(), 44u);
    uint32_t data_bytes = 0;
    std::memcpy(&data_bytes, wav.data() + 40, 4);
    EXPECT_GE(data_bytes, 2u * 48000) << "a second of the title's silence at least";
}

}  // namespace
