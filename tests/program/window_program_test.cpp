// The whole program in a real window on a private X server: keys typed as X events, the
// window's picture against the frame buffer, the text screen, closing the window, and the
// speaker's WAV recording.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/file_text.h"
#include "tests/support/gif_reading.h"
#include "tests/support/png_rgb.h"
#include "tests/support/test_folder.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using window_session::Program;
using xsession::Image;
using xsession::wait_until;

const std::string kNotInitialised = "\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n";

using file_text::slurp;

using png_rgb::read_png_rgb;

class WindowProgram : public window_session::WindowSession {
protected:
    // Waits until the window shows something other than black.
    Image lit_screenshot(Window w)
    {
        Image img;
        wait_until(
            [&] {
                img = x.screenshot(w);
                for (uint8_t v : img.rgb)
                    if (v != 0) return true;
                return false;
            },
            5);
        return img;
    }
};

// The lit columns of text row `row` in a 640 x 480 window showing the 80 x 25 text screen:
// first and last lit x, or -1, -1 when the row is blank. Every pixel must be a grey between
// black and light grey, the text screen's only colours.
std::pair<int, int> text_row_extent(const Image& img, int row)
{
    int first = -1, last = -1;
    const int y0 = row * 480 / 25 + 2, y1 = (row + 1) * 480 / 25 - 2;
    for (int y = y0; y < y1; ++y)
        for (int px = 0; px < img.width; ++px) {
            const uint8_t* c = img.at(px, y);
            EXPECT_TRUE(c[0] == c[1] && c[1] == c[2] && c[0] <= 0xAA)
                << "not a text screen colour at " << px << "," << y;
            if (c[0] == 0) continue;
            if (first < 0 || px < first) first = px;
            last = std::max(last, px);
        }
    return {first, last};
}

// Where a line of text shows on the text screen: from its first non-blank character to its
// last, 8 pixels a character.
void expect_text_at(const Image& img, int row, const std::string& text)
{
    const auto [first, last] = text_row_extent(img, row);
    const auto begin = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(' ');
    ASSERT_NE(first, -1) << "row " << row << " is blank, expected '" << text << "'";
    EXPECT_GE(first, static_cast<int>(begin) * 8) << "row " << row;
    EXPECT_LT(first, static_cast<int>(begin + 1) * 8) << "row " << row;
    EXPECT_GE(last, static_cast<int>(end) * 8) << "row " << row;
    EXPECT_LT(last, static_cast<int>(end + 1) * 8) << "row " << row;
}

TEST_F(WindowProgram, TitlePlayAndScoreShowInTheWindow)
{
    Program p(dir, {{"ZAPNIK_SCALE", "1"},
                    {"ZAPNIK_FPS", "4"},
                    {"ZAPNIK_TIME", "7"},
                    {"ZAPNIK_SNAPSHOT", "snap.png"},
                    {"ZAPNIK_TRACE", "trace.txt"},
                    {"ZAPNIK_WAV", "run.wav"},
                    {"SDL_AUDIODRIVER", "dummy"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    std::string icon;
    ASSERT_TRUE(xsession::run("xprop -id " + std::to_string(w) + " _NET_WM_ICON", &icon));
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);

    // The title on the text screen, light grey on black, 640 x 480 at ZAPNIK_SCALE=1.
    const Image title = lit_screenshot(w);
    ASSERT_EQ(title.width, 640);
    ASSERT_EQ(title.height, 480);
    std::vector<std::string> lines;
    for (std::string rest = p.out(); !rest.empty();) {
        const auto end = rest.find("\r\n");
        lines.push_back(rest.substr(0, end));
        rest = end == std::string::npos ? "" : rest.substr(end + 2);
    }
    ASSERT_EQ(lines.size(), 5u) << p.out();
    for (int row = 0; row < 25; ++row) {
        if (row >= 2 && row <= 4) expect_text_at(title, row, lines[row]);
        else EXPECT_EQ(text_row_extent(title, row).first, -1) << "row " << row << " should be blank";
    }

    // A key at the title starts play.
    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("initgraph = ")) << p.trace();
    ASSERT_TRUE(wait_until(
        [&] {
            const std::string t = p.trace();
            std::size_t n = 0;
            for (auto at = t.find("kbhit = 0"); at != std::string::npos; at = t.find("kbhit = 0", at + 1)) ++n;
            return n >= 3;
        },
        10));

    // Held still between two frames, the window shows the frame buffer; the key typed then
    // ends play at the next poll, with nothing drawn in between.
    kill(p.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Image shown = x.screenshot(w);
    ASSERT_TRUE(x.key(w, "q"));
    kill(p.pid(), SIGCONT);

    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    const std::string out = p.out();
    std::smatch score;
    ASSERT_TRUE(std::regex_search(out, score, std::regex("exit!You fried (-?[0-9]+) nasty little bugs!\r\n\r\n\a$")))
        << out;
    const int fried = std::stoi(score[1]);

    Image snap;
    ASSERT_TRUE(read_png_rgb(dir / "snap.png", snap));
    ASSERT_EQ(snap.width, 640);
    ASSERT_EQ(snap.height, 480);
    long differ = 0;
    for (std::size_t i = 0; i < snap.rgb.size(); ++i) differ += snap.rgb[i] != shown.rgb[i];
    EXPECT_EQ(differ, 0) << "the window's picture differs from the frame buffer";

    // Started without a terminal, the score stays on the text screen until a key, and the
    // title says so.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(p.running());
    EXPECT_EQ(x.find_window("Zapnik .* press a key to close$", 5), w);
    const Image end = lit_screenshot(w);
    expect_text_at(end, 0, "You fried " + std::to_string(fried) + " nasty little bugs!");
    for (int row = 1; row < 25; ++row) EXPECT_EQ(text_row_extent(end, row).first, -1) << "row " << row;
    ASSERT_TRUE(x.key(w, "x"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
    EXPECT_EQ(p.err(), "") << "the sound device opened";

    // The speaker, as recorded: 24 tones for each fried bug, then the BEL of the score line
    // as the BIOS sounds it, 896 Hz for a quarter of a second.
    std::vector<int16_t> samples;
    const std::string wav = slurp(dir / "run.wav");
    ASSERT_GT(wav.size(), 44u);
    samples.resize((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    const auto found = tones::find(samples, 48000, 4096);
    ASSERT_EQ(found.size(), 24u * fried + 1);
    EXPECT_NEAR(found.back().hz, 1193181.0 / 1331, 1);
    EXPECT_NEAR(found.back().length(), 48000 / 4, 48);
}

TEST_F(WindowProgram, KeysOfTheWindowAndOfTheMachine)
{
    Program p(dir, {{"ZAPNIK_SCALE", "1"},
                    {"ZAPNIK_TRACE", "trace.txt"},
                    {"ZAPNIK_SOUND", "off"},
                    {"ZAPNIK_SCREENSHOTS", "shots"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    const Image title = lit_screenshot(w);

    // Ctrl+F5 belongs to the machine: a screenshot as shown, into the screenshot folder
    // (made when missing), and the title still waits.
    ASSERT_TRUE(x.key(w, "ctrl+F5"));
    const fs::path file = dir / "shots" / "zapnik-001.png";
    ASSERT_TRUE(wait_until([&] { return fs::exists(file); }, 10)) << p.err();
    Image shot;
    ASSERT_TRUE(wait_until([&] { return read_png_rgb(file, shot); }, 5));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    EXPECT_TRUE(shot.rgb == title.rgb) << "the screenshot shows what the window shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "the hotkey reached the program";

    // Up gives two codes: the title's getch reads the 0, the first key poll finds the 72, and
    // play lasts one frame.
    ASSERT_TRUE(x.key(w, "Up"));
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    const std::string t = p.trace();
    const auto first_getch = t.find("getch = 0\n");
    const auto first_poll = t.find("kbhit = ");
    ASSERT_NE(first_getch, std::string::npos) << t;
    ASSERT_NE(first_poll, std::string::npos) << t;
    EXPECT_LT(first_getch, first_poll);
    EXPECT_EQ(t.substr(first_poll, 10), "kbhit = 1\n");
    EXPECT_NE(t.find("getch = 72\n", first_poll), std::string::npos) << t;
    EXPECT_EQ(t.find("kbhit = 0"), std::string::npos) << "play lasted more than one frame";
    ASSERT_TRUE(x.key(w, "Escape"));
    EXPECT_EQ(p.wait(10), 0);
}

TEST_F(WindowProgram, CtrlF6RecordsWhatTheScreenShowsAsAGif)
{
    Program p(dir, {{"ZAPNIK_SCALE", "1"},
                    {"ZAPNIK_SOUND", "off"},
                    {"ZAPNIK_SCREENSHOTS", "shots"},
                    {"ZAPNIK_SNAPSHOT", "snap.png"},
                    {"ZAPNIK_TRACE", "trace.txt"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0")) << p.trace();

    // One press starts a recording, the next ends it: a GIF of the frames in between.
    ASSERT_TRUE(x.key(w, "ctrl+F6"));
    ASSERT_TRUE(p.err_has("zapnik: recording GIF shots/zapnik-001.gif")) << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(x.key(w, "ctrl+F6"));
    ASSERT_TRUE(p.err_has("zapnik: GIF shots/zapnik-001.gif\n")) << p.err();
    gif_reading::Animation first;
    std::string error;
    ASSERT_TRUE(gif_reading::read((dir / "shots" / "zapnik-001.gif").string(), first, error)) << error;
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    EXPECT_GT(first.frames.size(), 10u) << "the bugs move at 60 frames a second";
    unsigned total_cs = 0;
    for (const auto& f : first.frames) total_cs += f.delay_cs;
    EXPECT_GE(total_cs, 70u);
    EXPECT_LT(total_cs, 800u);

    // A recording that play's end stops: its last frame is the screen as graphics closed.
    ASSERT_TRUE(x.key(w, "ctrl+F6"));
    ASSERT_TRUE(p.err_has("zapnik: recording GIF shots/zapnik-002.gif")) << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(x.key(w, "q"));
    ASSERT_TRUE(p.err_has("zapnik: GIF shots/zapnik-002.gif\n")) << p.err();
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    gif_reading::Animation second;
    ASSERT_TRUE(gif_reading::read((dir / "shots" / "zapnik-002.gif").string(), second, error)) << error;
    Image snap;
    ASSERT_TRUE(read_png_rgb(dir / "snap.png", snap));
    ASSERT_EQ(second.canvas.size() * 3, snap.rgb.size());
    long differ = 0;
    for (std::size_t i = 0; i < second.canvas.size(); ++i)
        differ += std::memcmp(&second.canvas[i], &snap.rgb[3 * i], 3) != 0;
    EXPECT_EQ(differ, 0) << "the GIF's last frame differs from the screen";
    ASSERT_TRUE(x.key(w, "x"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Pause holds the program until the next key, which it never sees: at the title and in
// play, by Pause and by Ctrl+Num Lock; the title says so meanwhile.
TEST_F(WindowProgram, PauseHoldsTheProgramUntilAKeyThatItNeverSees)
{
    Program p(dir,
              {{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_FPS", "30"}, {"ZAPNIK_TRACE", "trace.txt"}, {"ZAPNIK_SOUND", "off"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    const std::string paused_title = "Zapnik .* Paused$";

    ASSERT_TRUE(x.key(w, "Pause"));
    ASSERT_EQ(x.find_window(paused_title, 10), w);
    ASSERT_TRUE(x.key(w, "a"));
    ASSERT_TRUE(x.find_window("Zapnik$", 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "the key that ended the hold started play";

    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0"));
    for (const char* hold : {"Pause", "ctrl+Num_Lock"}) {
        ASSERT_TRUE(x.key(w, hold));
        ASSERT_EQ(x.find_window(paused_title, 10), w) << hold;
        const std::size_t polls = count_of(p.trace(), "kbhit");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(count_of(p.trace(), "kbhit"), polls) << hold << ": frames went on during the hold";
        ASSERT_TRUE(x.key(w, "q"));
        ASSERT_EQ(x.find_window("Zapnik$", 10), w) << hold;
        EXPECT_TRUE(wait_until([&] { return count_of(p.trace(), "kbhit = 0") > polls + 3; }, 10))
            << hold << ": play did not go on";
        EXPECT_TRUE(p.running());
    }
    ASSERT_TRUE(x.key(w, "x"));
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    const std::string t = p.trace();
    EXPECT_EQ(count_of(t, "getch"), 2u) << "the title's key and the one that ended play";
    EXPECT_NE(t.find("getch = 32\n"), std::string::npos);
    EXPECT_NE(t.find("kbhit = 1\ngetch = 120\n"), std::string::npos);
    ASSERT_TRUE(x.key(w, "Escape"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
}

// The pixels where two pictures of the window differ: none, or a box around them.
struct Difference {
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Difference difference(const Image& a, const Image& b)
{
    Difference d;
    if (a.width != b.width || a.height != b.height) return Difference{1, 0, 0, a.width, a.height};
    for (int y = 0; y < a.height; ++y)
        for (int px = 0; px < a.width; ++px)
            if (std::memcmp(a.at(px, y), b.at(px, y), 3) != 0) {
                ++d.count;
                d.left = std::min(d.left, px), d.right = std::max(d.right, px);
                d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
            }
    return d;
}

TEST_F(WindowProgram, AScreenshotThatCannotBeSavedSaysSoInTheWindowForAWhile)
{
    std::ofstream(dir / "a-file") << "not a folder";
    const fs::path folder = dir / "a-file" / "shots";  // cannot be made, whoever runs this
    Program p(dir, {{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_SOUND", "off"}, {"ZAPNIK_SCREENSHOTS", folder.string()}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    const Image title = lit_screenshot(w);

    ASSERT_TRUE(x.key(w, "ctrl+F5"));
    Difference d;
    ASSERT_TRUE(wait_until([&] { return (d = difference(x.screenshot(w), title)).count > 0; }, 5)) << p.err();
    // A line of text at the bottom left, over the picture; the rest as it was.
    EXPECT_LT(d.left, 40);
    EXPECT_GT(d.top, 480 - 48);
    EXPECT_LT(d.bottom, 480);
    EXPECT_GT(d.right - d.left, 100) << "a line of text";
    EXPECT_NE(p.err().find("screenshot failed"), std::string::npos) << p.err();
    EXPECT_NE(p.err().find(folder.string()), std::string::npos) << p.err();
    // Two seconds later the picture is whole again, with nothing else written.
    EXPECT_TRUE(wait_until([&] { return difference(x.screenshot(w), title).count == 0; }, 6));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(WindowProgram, ClosingTheWindowDuringPlayEndsItWithTheScore)
{
    Program p(dir, {{"ZAPNIK_TRACE", "trace.txt"}, {"ZAPNIK_SOUND", "off"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    ASSERT_TRUE(x.key(w, "Return"));
    ASSERT_TRUE(p.trace_has("kbhit = 0"));
    x.close_window(w);
    EXPECT_EQ(p.wait(10), 0);
    EXPECT_TRUE(std::regex_search(p.out(), std::regex("exit!You fried [0-9]+ nasty little bugs!\r\n\r\n\a$")))
        << p.out();
    EXPECT_NE(p.trace().find("kbhit = 1\ngetch = "), std::string::npos);
}

TEST_F(WindowProgram, KeysTypedInOneBurstAfterFullscreenSwitchesAreAllTaken)
{
    Program p(dir, {{"ZAPNIK_TRACE", "trace.txt"}, {"ZAPNIK_SOUND", "off"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0"));
    // Forty fullscreen switches, a key that ends play and one that closes the last screen,
    // all at once: the two keys arrive together while the program is busy switching.
    std::string burst;
    for (int i = 0; i < 40; ++i) burst += "alt+Return ";
    ASSERT_TRUE(x.key(w, burst + "q x", 0));
    EXPECT_EQ(p.wait(10), 0) << "the last screen did not take the key typed after the one that ended play";
    EXPECT_TRUE(std::regex_search(p.out(), std::regex("exit!You fried [0-9]+ nasty little bugs!\r\n\r\n\a$")))
        << p.out();
    EXPECT_NE(p.trace().find("kbhit = 1\ngetch = 113\n"), std::string::npos);
}

TEST_F(WindowProgram, WithoutADisplayTheAdapterIsMissing)
{
    Program p(dir, {{"DISPLAY", ":9999"}, {"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_SOUND", "off"}});
    EXPECT_EQ(p.wait(20), 255);
    const std::string out = p.out();
    ASSERT_GE(out.size(), kNotInitialised.size());
    EXPECT_EQ(out.substr(out.size() - kNotInitialised.size()), kNotInitialised);
    EXPECT_NE(out.find("exit!"), std::string::npos) << "the title shows first";
    const std::string err = p.err();
    EXPECT_EQ(err.rfind("zapnik: no window: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

std::vector<int16_t> samples_of(const std::string& bytes, std::size_t header)
{
    std::vector<int16_t> samples(bytes.size() > header ? (bytes.size() - header) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + header, samples.size() * 2);
    return samples;
}

TEST_F(WindowProgram, TheSoundDevicePlaysEveryToneWhole)
{
    // SDL's file driver stands in for a sound card: what the device was given, in real time.
    Program p(dir, {{"ZAPNIK_FPS", "0"},
                    {"ZAPNIK_TIME", "1"},
                    {"ZAPNIK_KEYS", "0:32 600:113"},
                    {"ZAPNIK_WAV", "run.wav"},
                    {"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", "device.raw"}});
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 60)) << p.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(x.key(w, "x"));
    ASSERT_EQ(p.wait(10), 0) << p.err();
    EXPECT_EQ(p.err(), "");

    const auto heard = tones::find(samples_of(slurp(dir / "device.raw"), 0), 48000, 4096);
    const auto recorded = tones::find(samples_of(slurp(dir / "run.wav"), 44), 48000, 4096);
    ASSERT_GT(recorded.size(), 1u) << "no bug was fried: choose another ZAPNIK_TIME";
    ASSERT_EQ(heard.size(), recorded.size());
    // The device plays in real time: under the sanitizers the program wakes from its delays
    // late, and a 1 ms tone may sound up to 10 ms. Whole, at its pitch, either way.
    const double length_slack = std::getenv("ZAPNIK_SANITIZED") != nullptr ? 480 : 3;
    for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].hz, recorded[i].hz, recorded[i].hz * 0.0015) << "tone " << i;
        EXPECT_NEAR(heard[i].length(), 48, length_slack) << "tone " << i;
        EXPECT_GE(heard[i].length(), 45) << "tone " << i << " was cut";
    }
    EXPECT_NEAR(heard.back().hz, 1193181.0 / 1331, 1) << "the BEL";
}

// On the virtual clock a hold stops the program and nothing else: the run makes the same
// calls and records the same speaker as one without a hold.
TEST_F(WindowProgram, OnTheVirtualClockAHoldChangesNothingInTheRun)
{
    const std::map<std::string, std::string> run{{"ZAPNIK_CLOCK", "virtual"},       {"ZAPNIK_TIME", "1"},
                                                 {"ZAPNIK_KEYS", "0:32 30000:113"}, {"ZAPNIK_SCALE", "1"},
                                                 {"ZAPNIK_TRACE", "trace.txt"},     {"ZAPNIK_SOUND", "off"}};
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(run.begin(), run.end());
        return more;
    };
    std::string plain_trace, plain_wav;
    {
        Program headless(dir, with({{"ZAPNIK_DISPLAY", "headless"}, {"ZAPNIK_WAV", "plain.wav"}}));
        ASSERT_EQ(headless.wait(60), 0) << headless.err();
        plain_trace = headless.trace();
        plain_wav = slurp(dir / "plain.wav");
    }
    Program p(dir, with({{"ZAPNIK_WAV", "held.wav"}}));
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.trace_has("kbhit = 0"));
    // Held still in play, Pause waits for it, and is the first thing it sees.
    kill(p.pid(), SIGSTOP);
    ASSERT_TRUE(x.key(w, "Pause"));
    kill(p.pid(), SIGCONT);
    ASSERT_EQ(x.find_window("Zapnik .* Paused$", 10), w);
    const std::size_t polls = count_of(p.trace(), "kbhit");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(count_of(p.trace(), "kbhit"), polls) << "frames went on during the hold";
    EXPECT_LT(polls, 30000u) << "the hold came after play";
    ASSERT_TRUE(x.key(w, "a"));
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 60)) << p.out();
    ASSERT_TRUE(x.key(w, "x"));
    ASSERT_EQ(p.wait(10), 0) << p.err();
    EXPECT_TRUE(p.trace() == plain_trace) << "the calls differ";
    const std::string held_wav = slurp(dir / "held.wav");
    ASSERT_GT(plain_wav.size(), 44u);
    EXPECT_TRUE(held_wav == plain_wav) << "the recordings differ";
}

// Pause during the score line's beep: the sound device falls silent at once and, when the
// hold ends, plays the rest of the beep; the WAV file has it whole. Graphics close just
// before the beep starts; Pause comes 80 ms later, when the device, which plays about 20 ms
// behind the machine, has begun it too, and long before its 250 ms are over. SDL's file
// driver sleeps 10 ms for each 10.7 ms buffer; that far ahead of real time, the stream runs
// past the lag's margin during a tone and plays on after its end, so it sleeps 11 ms here
// and runs a little behind instead, as the stream is built to cope with.
TEST_F(WindowProgram, AToneHeldByPauseIsSilentAndThenPlaysTheTimeItHadLeft)
{
    Program p(dir, {{"ZAPNIK_TIME", "1"},
                    {"ZAPNIK_KEYS", "0:32 30:113"},
                    {"ZAPNIK_TRACE", "trace.txt"},
                    {"ZAPNIK_WAV", "run.wav"},
                    {"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", "device.raw"},
                    {"SDL_DISKAUDIODELAY", "11"}});
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(xsession::run("xdotool windowfocus --sync " + std::to_string(w)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (p.trace().find("closegraph") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_TRUE(x.key_now(XK_Pause));
    ASSERT_EQ(x.find_window("Zapnik .* Paused$", 10), w);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(x.key(w, "a"));  // thrown away: the beep goes on, then the last screen waits
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    ASSERT_TRUE(x.key(w, "x"));
    ASSERT_EQ(p.wait(10), 0) << p.err();

    const double bell_hz = 1193181.0 / 1331;
    auto bell = [&](const std::vector<tones::Tone>& found) {
        std::vector<tones::Tone> pieces;
        for (const auto& t : found)
            if (std::abs(t.hz - bell_hz) < 2) pieces.push_back(t);
        return pieces;
    };
    const auto recorded = bell(tones::find(samples_of(slurp(dir / "run.wav"), 44), 48000, 4096));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NEAR(recorded[0].length(), 48000 / 4, 48) << "the WAV file has the beep whole";
    const auto heard = bell(tones::find(samples_of(slurp(dir / "device.raw"), 0), 48000, 4096));
    ASSERT_EQ(heard.size(), 2u) << "the beep, cut by the hold";
    EXPECT_NEAR(heard[0].length() + heard[1].length(), 48000 / 4, 48) << "heard longer or shorter than it is";
    EXPECT_GT(heard[1].start - heard[0].end, 48000 * 0.4) << "the device was not silent during the hold";
}

// ZAPNIK_VOLUME scales what the sound device plays and what the WAV file holds alike; the
// default level's loudest samples are about 1.3 times the square wave's 8192.
TEST_F(WindowProgram, TheVolumeScalesTheSoundDeviceAndTheWav)
{
    for (const char* volume : {"100", "0"}) {
        SCOPED_TRACE(std::string("volume ") + volume);
        Program p(dir, {{"ZAPNIK_FPS", "0"},
                        {"ZAPNIK_TIME", "1"},
                        {"ZAPNIK_KEYS", "0:32 600:113"},
                        {"ZAPNIK_VOLUME", volume},
                        {"ZAPNIK_WAV", "run.wav"},
                        {"SDL_AUDIODRIVER", "disk"},
                        {"SDL_DISKAUDIOFILE", "device.raw"}});
        const Window w = x.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << p.err();
        ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 60)) << p.out();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(x.key(w, "x"));
        ASSERT_EQ(p.wait(10), 0) << p.err();

        const auto heard = samples_of(slurp(dir / "device.raw"), 0);
        const auto recorded = samples_of(slurp(dir / "run.wav"), 44);
        ASSERT_GT(heard.size(), 48000u / 4);
        ASSERT_GT(recorded.size(), 48000u / 4);
        auto peak = [](const std::vector<int16_t>& s) {
            int most = 0;
            for (const int16_t v : s) most = std::max(most, std::abs(static_cast<int>(v)));
            return most;
        };
        if (std::string(volume) == "0") {
            EXPECT_EQ(peak(heard), 0);
            EXPECT_EQ(peak(recorded), 0);
            continue;
        }
        EXPECT_GT(peak(heard), 16384);
        EXPECT_LT(peak(heard), 32767) << "clipped";
        EXPECT_GT(peak(recorded), 16384);
        EXPECT_LT(peak(recorded), 32767) << "clipped";
        const auto tones_heard = tones::find(heard, 48000, 8192);
        ASSERT_GT(tones_heard.size(), 1u) << "no bug was fried: choose another ZAPNIK_TIME";
        EXPECT_EQ(tones_heard.size(), tones::find(recorded, 48000, 8192).size());
    }
}

// The speaker is the machine's, whatever shows the run: the same seed and keys on the virtual
// clock record the same samples headless and in the window, the score line's beep included.
TEST_F(WindowProgram, HeadlessAndWindowRecordTheSameSpeaker)
{
    const std::map<std::string, std::string> run{{"ZAPNIK_CLOCK", "virtual"},
                                                 {"ZAPNIK_TIME", "1"},
                                                 {"ZAPNIK_KEYS", "0:32 600:113"},
                                                 {"ZAPNIK_SCALE", "1"}};
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(run.begin(), run.end());
        return more;
    };
    {
        Program headless(dir, with({{"ZAPNIK_DISPLAY", "headless"}, {"ZAPNIK_WAV", "headless.wav"}}));
        ASSERT_EQ(headless.wait(60), 0) << headless.err();
    }
    {
        Program window(dir, with({{"ZAPNIK_DISPLAY", "window"}, {"ZAPNIK_WAV", "window.wav"}}));
        const Window w = x.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << window.err();
        ASSERT_TRUE(window.out_has("bugs!\r\n\r\n\a", 60)) << window.out();
        ASSERT_TRUE(x.key(w, "x"));  // the last screen waits for a key
        ASSERT_EQ(window.wait(10), 0) << window.err();
    }
    const std::string headless_wav = slurp(dir / "headless.wav");
    const std::string window_wav = slurp(dir / "window.wav");
    const auto found = tones::find(samples_of(headless_wav, 44), 48000, 4096);
    ASSERT_GT(found.size(), 1u) << "no bug was fried: choose another ZAPNIK_TIME";
    EXPECT_NEAR(found.back().hz, 1193181.0 / 1331, 1) << "the BEL";
    EXPECT_NEAR(found.back().length(), 48000 / 4, 48);
    ASSERT_EQ(headless_wav.size(), window_wav.size());
    EXPECT_TRUE(headless_wav == window_wav) << "the recordings differ";
}

TEST(SpeakerWav, AFileThatCannotBeWrittenIsABadSetting)
{
    const fs::path dir = test_folder::fresh("wav");
    int status = -1;
    std::string out, err;
    {
        Program p(dir, {{"ZAPNIK_DISPLAY", "headless"}, {"ZAPNIK_WAV", "no-such-folder/x.wav"}});
        status = p.wait(20);
        out = p.out();
        err = p.err();
    }
    fs::remove_all(dir);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "") << "nothing runs";
    EXPECT_EQ(err.rfind("zapnik: ZAPNIK_WAV: cannot write no-such-folder/x.wav", 0), 0u) << err;
}

// A run with fried bugs on the virtual clock: every tone of every fried effect is in the WAV
// file at its pitch, 1193181 / (1193181 / hz) Hz, 1 ms long, 10 ms after the one before; then
// the score line's beep.
TEST(SpeakerWav, FriedEffectsHaveTheirTwentyFourTones)
{
    const fs::path dir = test_folder::fresh("wav");
    for (const char* name : {"znk.001", "znk.002", "znk.003"}) fs::copy_file(fs::path(ZAPNIK_DATA) / name, dir / name);
    int status = -1;
    {
        Program p(dir, {{"ZAPNIK_DISPLAY", "headless"},
                        {"ZAPNIK_CLOCK", "virtual"},
                        {"ZAPNIK_TIME", "1"},
                        {"ZAPNIK_KEYS", "0:32 600:113"},
                        {"ZAPNIK_TRACE", "trace.txt"},
                        {"ZAPNIK_WAV", "fried.wav"}});
        status = p.wait(60);
    }
    ASSERT_EQ(status, 0);
    const std::string trace = slurp(dir / "trace.txt");
    const std::string wav = slurp(dir / "fried.wav");
    fs::remove_all(dir);

    // What was asked for, in order; in the game, a sound is always one tone of an effect.
    std::vector<unsigned> asked;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sound ", 0) == 0) asked.push_back(std::stoul(line.substr(6)));
    ASSERT_FALSE(asked.empty()) << "no bug was fried: choose another ZAPNIK_TIME";
    ASSERT_EQ(asked.size() % 24, 0u);

    ASSERT_GT(wav.size(), 44u);
    ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    auto found = tones::find(samples, 48000, 4096);
    // Last, the BEL of the score line, which the machine beeps with any display.
    ASSERT_EQ(found.size(), asked.size() + 1);
    EXPECT_NEAR(found.back().hz, 1193181.0 / 1331, 1) << "the BEL";
    EXPECT_NEAR(found.back().length(), 48000 / 4, 48);
    found.pop_back();
    for (std::size_t i = 0; i < found.size(); ++i) {
        const double want = 1193181.0 / (1193181 / asked[i]);
        EXPECT_NEAR(found[i].hz, want, want * 0.0015) << "tone " << i << " asked " << asked[i];
        EXPECT_NEAR(found[i].length(), 48, 3) << "tone " << i << ": 1 ms";
        const std::size_t k = i % 24;  // chirps start at tones 0, 12 and 18 of an effect
        if (k == 0) continue;
        const double gap = found[i].start - found[i - 1].start;
        const double want_gap = (k == 12 || k == 18) ? 21 * 48 : 11 * 48;  // 1 ms on, 10 off (twice between chirps)
        EXPECT_NEAR(gap, want_gap, 2) << "tone " << i;
    }
}

// What the lit pixels of a window's picture above the notice bar show: the "green" or
// "amber" of a phosphor, "grey", or "mixed".
std::string hue_seen(const Image& img)
{
    std::string seen;
    for (int y = 0; y < img.height - 48; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
            const int r = p[0], g = p[1], b = p[2];
            if (std::max({r, g, b}) < 48) continue;
            const char* kind = r == g && g == b  ? "grey"
                               : g > r && r == b ? "green"
                               : r > g && g > b  ? "amber"
                                                 : "mixed";
            if (seen.empty()) seen = kind;
            else if (seen != kind) seen = "mixed";
        }
    return seen;
}

bool same_above_notice(const Image& a, const Image& b)
{
    const std::size_t n = static_cast<std::size_t>(a.height - 48) * a.width * 3;
    return a.rgb.size() == b.rgb.size() && std::equal(a.rgb.begin(), a.rgb.begin() + n, b.rgb.begin());
}

TEST_F(WindowProgram, CtrlF7ShowsTheNextLookAndScreenshotsShowItToo)
{
    Program p(dir, {{"ZAPNIK_SCALE", "1"},
                    {"ZAPNIK_SOUND", "off"},
                    {"ZAPNIK_SCREENSHOTS", "shots"},
                    {"ZAPNIK_LOOK", "crt-amber"},
                    {"ZAPNIK_TRACE", "trace.txt"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    const Image amber = lit_screenshot(w);
    EXPECT_EQ(hue_seen(amber), "amber");

    ASSERT_TRUE(x.key(w, "ctrl+F5"));
    const fs::path file = dir / "shots" / "zapnik-001.png";
    Image shot;
    ASSERT_TRUE(wait_until([&] { return fs::exists(file) && read_png_rgb(file, shot); }, 10)) << p.err();
    EXPECT_TRUE(same_above_notice(shot, amber)) << "the screenshot shows the look shown";

    // Sharp, crt, green, and amber again.
    Image sharp, crt;
    ASSERT_TRUE(x.key(w, "ctrl+F7"));
    ASSERT_TRUE(wait_until([&] { return hue_seen(sharp = x.screenshot(w)) == "grey"; }, 5)) << hue_seen(sharp);
    ASSERT_TRUE(x.key(w, "ctrl+F7"));
    ASSERT_TRUE(wait_until([&] { return !same_above_notice(crt = x.screenshot(w), sharp); }, 5));
    EXPECT_EQ(hue_seen(crt), "grey");
    ASSERT_TRUE(x.key(w, "ctrl+F7"));
    ASSERT_TRUE(wait_until([&] { return hue_seen(x.screenshot(w)) == "green"; }, 5)) << hue_seen(x.screenshot(w));
    ASSERT_TRUE(x.key(w, "ctrl+F7"));
    EXPECT_TRUE(wait_until([&] { return same_above_notice(x.screenshot(w), amber); }, 5));
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "the hotkey reached the program";
}

// A look changes only what the window shows: the snapshot, the trace and the WAV of a
// seeded run are byte for byte the same in every look.
TEST_F(WindowProgram, TheLookLeavesTheRunsOutputsAsTheyAre)
{
    std::map<std::string, std::string> outputs;
    for (const char* look : {"sharp", "crt-green"}) {
        SCOPED_TRACE(look);
        Program p(dir, {{"ZAPNIK_SCALE", "1"},
                        {"ZAPNIK_SOUND", "off"},
                        {"ZAPNIK_CLOCK", "virtual"},
                        {"ZAPNIK_TIME", "5"},
                        {"ZAPNIK_KEYS", "0:32 400:32"},
                        {"ZAPNIK_LOOK", look},
                        {"ZAPNIK_SNAPSHOT", "shot.png"},
                        {"ZAPNIK_TRACE", "trace.txt"},
                        {"ZAPNIK_WAV", "run.wav"}});
        const Window w = x.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << p.err();
        ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
        ASSERT_TRUE(x.key(w, "x"));  // the last screen waits for a key
        ASSERT_EQ(p.wait(10), 0) << p.err();
        for (const char* file : {"shot.png", "trace.txt", "run.wav"}) {
            const std::string bytes = slurp(dir / file);
            ASSERT_FALSE(bytes.empty()) << file;
            const auto [it, first] = outputs.emplace(file, bytes);
            EXPECT_TRUE(first || it->second == bytes) << file << " differs";
        }
    }
}

}  // namespace
