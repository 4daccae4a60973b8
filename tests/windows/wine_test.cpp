// The Windows programs under Wine, against the native program: seeded headless runs give the
// same files byte for byte; the window shows the title, takes a key and shows the frame
// buffer; the screensaver plays full screen until the mouse moves and draws into a preview
// window made here; its settings box keeps what is chosen; bad words are refused.
// scripts/windows test runs it with ZAPNIK_WINDOWS_BIN (the Windows build's bin/),
// ZAPNIK_WINDOWS_SETUP (the installer), ZAPNIK_WINDOWS_ICON and WINEPREFIX set; every Wine
// process gets this program's one X server, on which Wine's desktop starts. The prefix is
// Windows 10's. The console, the installer and the resources have files of their own.
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/video/colours.h"
#include "pc/render/presenter.h"
#include "tests/support/file_text.h"
#include "tests/support/png_rgb.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/text_screen_picture.h"
#include "tests/support/window_session.h"
#include "tests/windows/wine_programs.h"
#include "tools/harness/x_session.h"

namespace {

using namespace wine_programs;
using file_text::slurp;
using xsession::Image;
using xsession::wait_until;

using png_rgb::read_png_rgb;

using text_screen_picture::pixels_differing;
using text_screen_picture::text_screen_showing;

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// ---- The same files as the native program ----

struct Outputs {
    program_run::Result result;
    std::map<std::string, std::string> files;
};

Outputs run_seeded(const fs::path& dir, const std::vector<std::string>& command, const Settings& settings)
{
    Outputs o;
    o.result = program_run::run(dir, command, settings);
    for (const char* name : {"trace.txt", "run.wav", "snap.png", "run.txt"}) o.files[name] = slurp(dir / name);
    return o;
}

TEST_F(Wine, SeededRunsGiveTheNativeProgramsFilesByteForByte)
{
    for (const char* adapter : {"vga", "ega", "ega-200"}) {
        SCOPED_TRACE(adapter);
        const std::vector<std::string> options{"--no-config",          "--clock=virtual",
                                               "--time=1234567",       std::string("--adapter=") + adapter,
                                               "--keys=0:32 3000:120", "--trace=trace.txt",
                                               "--wav=run.wav",        "--snapshot=snap.png",
                                               "--record=run.txt"};
        const Outputs linux_run = run_seeded(folder(std::string("linux-") + adapter), native(options), {});
        const auto started = std::chrono::steady_clock::now();
        const Outputs windows_run =
            run_seeded(folder(std::string("windows-") + adapter), wine("zapnik.exe", options), under_wine());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: the Windows run took %.2f s under Wine\n", adapter, seconds);

        EXPECT_EQ(linux_run.result.status, 0) << linux_run.result.err;
        EXPECT_EQ(windows_run.result.status, linux_run.result.status) << windows_run.result.err;
        EXPECT_EQ(windows_run.result.out, linux_run.result.out) << "standard output";
        EXPECT_EQ(windows_run.result.err, linux_run.result.err) << "standard error";
        for (const auto& [name, bytes] : linux_run.files) {
            ASSERT_GT(bytes.size(), 100u) << name;
            EXPECT_TRUE(windows_run.files.at(name) == bytes)
                << name << ": " << windows_run.files.at(name).size() << " bytes, the native program's " << bytes.size();
        }
    }
}

TEST_F(Wine, TheNativeRecordingReplaysToTheSameTrace)
{
    const std::vector<std::string> record{"--no-config",          "--clock=virtual",  "--time=99",
                                          "--keys=0:32 1500:113", "--record=run.txt", "--trace=trace.txt"};
    const Outputs linux_run = run_seeded(folder("linux"), native(record), {});
    ASSERT_EQ(linux_run.result.status, 0) << linux_run.result.err;
    const fs::path replay = folder("replay");
    fs::copy_file(dir / "linux" / "run.txt", replay / "run.txt");
    const Outputs again =
        run_seeded(replay,
                   wine("zapnik.exe", {"--no-config", "--replay=run.txt", "--clock=virtual", "--trace=trace.txt"}),
                   under_wine());
    EXPECT_EQ(again.result.status, 0) << again.result.err;
    EXPECT_TRUE(again.files.at("trace.txt") == linux_run.files.at("trace.txt"));
}

// ---- Refusals ----

TEST_F(Wine, BadWordsAreRefusedWithStatus2)
{
    const auto linux_run = program_run::run(dir, native({"--bogus"}), {});
    const auto windows_run = program_run::run(dir, wine("zapnik.exe", {"--bogus"}), under_wine());
    EXPECT_EQ(linux_run.status, 2);
    EXPECT_EQ(windows_run.status, 2);
    EXPECT_EQ(windows_run.err, linux_run.err);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"/x"}, "unknown screensaver argument '/x'"},       {{"/p"}, "/p needs the preview's window"},
        {{"/p", "nine"}, "'nine' is not a window's number"}, {{"/p", "4242"}, "there is no window 4242"},
        {{"/s", "/p"}, "too many screensaver arguments"},
    };
    for (const Case& c : cases) {
        const auto r = program_run::run(dir, wine("zapnik.scr", c.args), under_wine());
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }

    // The Windows build makes no videos, and says so before anything starts.
    const auto video = program_run::run(dir, wine("zapnik.exe", {"--video=run.mp4"}), under_wine());
    EXPECT_EQ(video.status, 2);
    EXPECT_EQ(video.out, "");
    EXPECT_EQ(video.err, "zapnik: --video: this build makes no video files\n");
    EXPECT_FALSE(fs::exists(dir / "run.mp4"));
}

// ---- What the Windows build says of itself ----

// The help speaks of what this build does, in Windows' words: its screensaver's words, no
// GIFs, no X; the F1 box's keys are this build's (the window's test below draws them).
TEST_F(Wine, TheHelpSpeaksWindowsWordsOnly)
{
    const auto r = program_run::run(dir, wine("zapnik.exe", {"--help"}), under_wine());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* words : {"/s plays full screen", "/p HWND", "/c (or nothing)", "zapnik.scr", "--root",
                              "--window-id=HWND", "%APPDATA%\\zapnik\\zapnik.conf", "the Pictures folder"})
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
    for (const char* words : {"XSCREENSAVER_WINDOW", "X window", "root window", "-root,", "Ctrl+F6", "GIF", "gif",
                              "whoever built this copy", "signal", "~/.config"})
        EXPECT_EQ(r.out.find(words), std::string::npos) << words;
    for (const std::string& line : pc::key_lines(pc::kWindowsBuild))
        EXPECT_NE(r.out.find("\n  " + line + "\n"), std::string::npos) << line;
    // A bad window given speaks of a window's handle, not of X.
    const auto bad = program_run::run(dir, wine("zapnik.exe", {"--screensaver", "--window-id=zz"}), under_wine());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--window-id must be a window handle, HWND"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("X window"), std::string::npos) << bad.err;
}

// ---- The window ----

TEST_F(Wine, TheWindowShowsTheTitleTakesAKeyAndShowsTheFrameBuffer)
{
    window_session::Program p(dir,
                              under_wine({{"ZAPNIK_SCALE", "1"},
                                          {"ZAPNIK_FPS", "4"},
                                          {"ZAPNIK_TIME", "7"},
                                          {"ZAPNIK_SOUND", "off"},
                                          {"ZAPNIK_SNAPSHOT", "snap.png"},
                                          {"ZAPNIK_TRACE", "trace.txt"}}),
                              wine("zapnik.exe", {"--no-config"}));
    const Window w = x->find_window("Zapnik", 20);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.out_has("exit!")) << p.out();

    // The title, drawn with the text screen's font as the native text screen draws it.
    const Image expected_title = text_screen_showing(p.out());
    Image title;
    EXPECT_TRUE(wait_until(
        [&] {
            title = x->screenshot(w);
            return pixels_differing(title, expected_title) == 0;
        },
        10))
        << pixels_differing(title, expected_title) << " pixels differ from the title's";

    // F1 shows the keys over it; the next key takes them down, and goes no further.
    const Image expected_keys = text_screen_showing(p.out(), {.keys = true, .build = pc::kWindowsBuild, .help = {}});
    ASSERT_TRUE(x->key(w, "F1"));
    Image keys;
    EXPECT_TRUE(wait_until(
        [&] {
            keys = x->screenshot(w);
            return pixels_differing(keys, expected_keys) == 0;
        },
        10))
        << pixels_differing(keys, expected_keys) << " pixels differ from the keys over the title";
    ASSERT_TRUE(x->key(w, "a"));
    EXPECT_TRUE(wait_until([&] { return pixels_differing(x->screenshot(w), expected_title) == 0; }, 10));
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "the key that took the keys down reached the game";

    // Ctrl+F8 says over the picture for a while that this build makes no videos.
    ASSERT_TRUE(x->key(w, "ctrl+F8"));
    EXPECT_TRUE(p.err_has("zapnik: video recording failed: this build makes no video files\n")) << p.err();
    EXPECT_TRUE(wait_until([&] { return pixels_differing(x->screenshot(w), expected_title) > 0; }, 5))
        << "no notice over the title";
    EXPECT_TRUE(wait_until([&] { return pixels_differing(x->screenshot(w), expected_title) == 0; }, 10));
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "Ctrl+F8 reached the game";

    ASSERT_TRUE(x->key(w, "space"));
    ASSERT_TRUE(p.trace_has("initgraph = ", 10)) << p.trace();
    ASSERT_TRUE(wait_until([&] { return count_of(p.trace(), "kbhit = 0") >= 3; }, 10));

    // Held still between two frames, the window shows the frame buffer; the key typed then
    // ends play at the next poll, with nothing drawn in between.
    kill(p.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Image shown = x->screenshot(w);
    ASSERT_TRUE(x->key(w, "q"));
    kill(p.pid(), SIGCONT);
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();
    Image snap;
    ASSERT_TRUE(wait_until([&] { return read_png_rgb(dir / "snap.png", snap); }, 5));
    EXPECT_EQ(pixels_differing(shown, snap), 0) << "the window's picture differs from the snapshot";
    EXPECT_NE(p.trace().find("getch = 113"), std::string::npos) << "the key q ended play";

    // Started without a console, the last screen waits for a key.
    EXPECT_EQ(x->find_window("Zapnik .* press a key to close$", 10), w);
    ASSERT_TRUE(x->key(w, "x"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
}

// Started from Explorer without its data files (from inside the zip, say), the window shows
// the DOS program's text and under it where the program looked and what to do, the words of
// standard error, until a key.
TEST_F(Wine, WithoutItsDataFilesTheWindowSaysWhereItLookedAndWhatToDo)
{
    // Explorer gives a program started from inside a zip a folder of its own, with nothing
    // else of the zip's in it.
    for (const char* name : {"znk.001", "znk.002", "znk.003"}) fs::remove(dir / name);
    fs::create_directories(dir / "from-the-zip");
    fs::copy_file(windows_program("zapnik.exe"), dir / "from-the-zip" / "zapnik.exe");
    window_session::Program p(dir, under_wine({{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_SOUND", "off"}}),
                              {"wine", (dir / "from-the-zip" / "zapnik.exe").string(), "--no-config"});
    const Window w = x->find_window("Zapnik", 20);
    ASSERT_NE(w, 0u) << p.err();
    const std::string dos_text =
        "\a\r\n\r\n<ZAPNIK \xAF"
        "Cannot open ZNK.001\xAE ABORT>\r\n\r\n";
    ASSERT_TRUE(p.out_has(dos_text)) << p.out();
    EXPECT_EQ(p.out(), dos_text);
    ASSERT_TRUE(wait_until([&] { return p.err().find('\n') != std::string::npos; }, 10)) << p.err();
    const std::string said = p.err(), prefix = "zapnik: ";
    ASSERT_EQ(said.rfind(prefix + "no znk.001 in ", 0), 0u) << said;
    const std::string words = said.substr(prefix.size(), said.find_first_of("\r\n") - prefix.size());
    EXPECT_NE(words.find("extract the whole folder"), std::string::npos) << words;

    const Image expected = text_screen_showing(p.out(), {.keys = false, .help = {words}});
    Image shown;
    EXPECT_TRUE(wait_until(
        [&] {
            shown = x->screenshot(w);
            return pixels_differing(shown, expected) == 0;
        },
        10))
        << pixels_differing(shown, expected) << " pixels differ from the DOS text with the help under it";
    EXPECT_EQ(x->find_window("Zapnik .* press a key to close$", 10), w);
    ASSERT_TRUE(x->key(w, "x"));
    EXPECT_EQ(p.wait(10), 1) << p.err();
}

// The speaker through waveOut: a device that ALSA (under Wine) writes to a file, then none.
TEST_F(Wine, TheSpeakerPlaysThroughWaveOutOrTheRunSaysOnceThatItIsSilent)
{
    const fs::path home = folder("home");
    std::ofstream(home / ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \""
                                      << (home / "out.raw").string() << "\" format \"raw\" }\n";
    for (const bool device : {true, false}) {
        SCOPED_TRACE(device ? "with a sound device" : "without");
        window_session::Program p(dir,
                                  under_wine({{"HOME", device ? home.string() : folder("no-home").string()},
                                              {"ZAPNIK_SCALE", "1"},
                                              {"ZAPNIK_KEYS", "0:32 30:113"}}),
                                  wine("zapnik.exe", {"--no-config"}));
        const Window w = x->find_window("Zapnik", 20);
        ASSERT_NE(w, 0u) << p.err();
        ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 20)) << p.out();  // the score line's BEL sounds
        ASSERT_TRUE(x->key(w, "x"));
        EXPECT_EQ(p.wait(10), 0) << p.err();
        const int says = count_of(p.err(), "zapnik: no audio device");
        EXPECT_EQ(says, device ? 0 : 1) << p.err();
    }
    const std::string played = slurp(home / "out.raw");
    EXPECT_GT(played.size(), 48000u) << "the device got no sound";
    EXPECT_NE(played.find_first_not_of('\0'), std::string::npos) << "the device got silence only";
}

// ---- The screensaver ----

TEST_F(Wine, TheScreensaverPlaysFullScreenUntilTheMouseMoves)
{
    window_session::Program p(dir, under_wine({{"ZAPNIK_TRACE", "trace.txt"}}), wine("zapnik.scr", {"/s"}));
    const Window w = x->find_window("Zapnik screensaver", 20);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.trace_has("initgraph = ", 10)) << p.trace();  // no key: play starts at once
    const Image screen = x->screenshot(w);
    EXPECT_EQ(screen.width, 1280);  // the whole screen of the X server
    EXPECT_EQ(screen.height, 1024);

    // A shake of a pixel or two is no move; a move ends it at once.
    ASSERT_TRUE(xsession::run("xdotool mousemove 600 500 2>/dev/null"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xsession::run("xdotool mousemove 602 501 2>/dev/null"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(p.running()) << "a shake ended it";
    ASSERT_TRUE(xsession::run("xdotool mousemove 900 700 2>/dev/null"));
    const auto moved = std::chrono::steady_clock::now();
    EXPECT_EQ(p.wait(5), 0) << p.err();
    std::printf("the screensaver ended %.2f s after the mouse moved\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count());
    EXPECT_EQ(count_of(p.trace(), "getch = "), 2) << "the key it starts with, the end: " << p.trace().substr(0, 200);
}

TEST_F(Wine, AKeyEndsTheScreensaverAndNeverReachesTheGame)
{
    window_session::Program p(dir, under_wine({{"ZAPNIK_TRACE", "trace.txt"}}), wine("zapnik.scr", {"/s"}));
    const Window w = x->find_window("Zapnik screensaver", 20);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.trace_has("initgraph = ", 10));
    ASSERT_TRUE(xsession::run("xdotool key --window " + std::to_string(w) + " a 2>/dev/null"));
    EXPECT_EQ(p.wait(5), 0) << p.err();
    EXPECT_EQ(p.trace().find("getch = 97"), std::string::npos) << "the key reached the game";
}

// ---- Several monitors ----

// A new Wine session on the X server now in DISPLAY, with the prefix's settings as they are
// now: Wine's desktop reads its monitors and its DPI when it starts.
bool restart_wine()
{
    return std::system("wineserver -k 2>/dev/null; wineserver -p 60 && wine wineboot </dev/null >/dev/null 2>&1") == 0;
}

// Sets (or, with value empty, removes) a value of the Wine prefix's registry.
bool set_wine_registry(const std::string& key, const std::string& name, const std::string& type,
                       const std::string& value)
{
    const std::string command = value.empty()
                                    ? "wine reg delete '" + key + "' /v " + name + " /f"
                                    : "wine reg add '" + key + "' /v " + name + " /t " + type + " /d " + value + " /f";
    return std::system((command + " </dev/null >/dev/null 2>&1").c_str()) == 0 || value.empty();
}

// The part of img at (x, y), w x h.
Image part_of(const Image& img, int x, int y, int w, int h)
{
    Image out;
    if (x < 0 || y < 0 || x + w > img.width || y + h > img.height) return out;
    out.width = w;
    out.height = h;
    for (int row = y; row < y + h; ++row) out.rgb.insert(out.rgb.end(), img.at(x, row), img.at(x + w, row));
    return out;
}

// A snapshot of the screen as a w x h window shows it: its 4:3 picture, centred.
Image shown_in(const Image& snap, int w, int h)
{
    std::vector<uint8_t> indices;
    pc::Frame frame{nullptr, snap.width, snap.height, {}};
    std::map<uint32_t, uint8_t> colour_numbers;
    for (std::size_t i = 0; i < snap.rgb.size(); i += 3) {
        const uint32_t rgb = uint32_t{snap.rgb[i]} << 16 | uint32_t{snap.rgb[i + 1]} << 8 | snap.rgb[i + 2];
        const auto [at, added] = colour_numbers.emplace(rgb, static_cast<uint8_t>(colour_numbers.size() & 15));
        if (added) frame.colours[at->second] = pc::Rgb{snap.rgb[i], snap.rgb[i + 1], snap.rgb[i + 2]};
        indices.push_back(at->second);
    }
    frame.pixels = indices.data();
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
    pc::Presenter presenter;
    presenter.present(frame, pc::Target{pixels.data(), w, w, h, pc::PixelFormat{16, 8, 0, 0}}, true);
    Image img;
    img.width = w;
    img.height = h;
    for (const uint32_t p : pixels) img.rgb.insert(img.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return img;
}

// Monitors side by side: an X server of several screens in one (Xinerama), with a Wine
// session of its own that takes its monitors from Xinerama (Xephyr's RandR knows its first
// screen only). The tests after these get the usual session back.
class WineOnMonitors : public Wine {
protected:
    static void start_monitors(const std::vector<xsession::XSession::Size>& screens)
    {
        monitors_ = new xsession::XSession;
        if (!monitors_->start_side_by_side(setup_error_, screens)) return;
        if (!set_wine_registry(kX11Driver, "UseXRandR", "REG_SZ", "N") || !restart_wine())
            setup_error_ = "cannot start Wine on the monitors";
    }
    static void TearDownTestSuite()
    {
        set_wine_registry(kX11Driver, "UseXRandR", "", "");
        set_wine_registry(kDesktop, "LogPixels", "", "");
        delete monitors_;
        monitors_ = nullptr;
        setup_error_.clear();
        setenv("DISPLAY", x->display().c_str(), 1);
        restart_wine();
    }
    void SetUp() override
    {
        Wine::SetUp();
        ASSERT_TRUE(setup_error_.empty()) << setup_error_;
    }

    static constexpr const char* kX11Driver = "HKCU\\Software\\Wine\\X11 Driver";
    static constexpr const char* kDesktop = "HKCU\\Control Panel\\Desktop";  // where Windows keeps the DPI
    static xsession::XSession* monitors_;
    static std::string setup_error_;
};
xsession::XSession* WineOnMonitors::monitors_ = nullptr;
std::string WineOnMonitors::setup_error_;

// Two 1920 x 1080 monitors.
class WineTwoMonitors : public WineOnMonitors {
protected:
    static void SetUpTestSuite() { start_monitors({{1920, 1080}, {1920, 1080}}); }
};

// The screensaver shows the one run on each monitor, each monitor its own whole 4:3 picture:
// held still between two frames, each monitor shows the snapshot as a 1920 x 1080 window does.
TEST_F(WineTwoMonitors, TheScreensaverShowsAWholePictureOnEachMonitor)
{
    window_session::Program p(
        dir, under_wine({{"ZAPNIK_FPS", "4"}, {"ZAPNIK_SNAPSHOT", "snap.png"}, {"ZAPNIK_TRACE", "trace.txt"}}),
        wine("zapnik.scr", {"/s"}));
    ASSERT_NE(monitors_->find_window("Zapnik screensaver", 20), 0u) << p.err();
    ASSERT_TRUE(p.trace_has("initgraph = ", 10)) << p.trace();
    ASSERT_TRUE(wait_until([&] { return count_of(p.trace(), "kbhit = 0") >= 3; }, 10));
    ASSERT_TRUE(xsession::run("xdotool mousemove 600 500 2>/dev/null"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    kill(p.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Image shown = monitors_->screenshot(DefaultRootWindow(monitors_->connection()));
    ASSERT_TRUE(xsession::run("xdotool mousemove 1900 700 2>/dev/null"));  // ends it, once it runs again
    kill(p.pid(), SIGCONT);
    EXPECT_EQ(p.wait(10), 0) << p.err();
    Image snap;
    ASSERT_TRUE(read_png_rgb(dir / "snap.png", snap));
    ASSERT_EQ(shown.width, 3840);
    ASSERT_EQ(shown.height, 1080);
    const Image expected = shown_in(snap, 1920, 1080);
    for (const int monitor : {0, 1})
        EXPECT_EQ(pixels_differing(part_of(shown, 1920 * monitor, 0, 1920, 1080), expected), 0)
            << "monitor " << monitor << " shows no whole picture of the snapshot";
}

// A 1920 x 1080 monitor and a 1024 x 768 one at its right.
class WineMonitorsOfTwoSizes : public WineOnMonitors {
protected:
    static void SetUpTestSuite() { start_monitors({{1920, 1080}, {1024, 768}}); }
};

// The first window is sized for the monitor it opens on, frame and all, at the DPI Windows
// gives (Wine gives one DPI to every monitor): on the large monitor, where Windows opens it,
// 1280 x 960 at 96 and at 192 dpi; on the small one, where a launcher asks for it, 4:3 within
// 90 % of it, smaller at 192 dpi, whose frame is larger.
TEST_F(WineMonitorsOfTwoSizes, TheFirstWindowIsSizedForTheMonitorItOpensOnAtItsDpi)
{
    std::map<int, std::map<bool, XWindowAttributes>> shown;  // by dpi, on the small monitor or not
    for (const int dpi : {96, 192}) {
        ASSERT_TRUE(set_wine_registry(kDesktop, "LogPixels", "REG_DWORD", dpi == 96 ? "" : std::to_string(dpi)));
        ASSERT_TRUE(restart_wine());
        for (const bool small : {false, true}) {
            SCOPED_TRACE(std::to_string(dpi) + (small ? " dpi, the small monitor" : " dpi, the large monitor"));
            const std::vector<std::string> game{"Z:" + windows_program("zapnik.exe"), "--no-config"};
            window_session::Program p(dir, under_wine({{"ZAPNIK_SOUND", "off"}}),
                                      small ? wine("zapnik_start_at.exe", {"1950", "20", game[0], game[1]})
                                            : wine("zapnik.exe", {"--no-config"}));
            const Window w = monitors_->find_window("Zapnik", 20);
            ASSERT_NE(w, 0u) << p.err();
            ASSERT_TRUE(p.out_has("exit!")) << p.out();
            shown[dpi][small] = monitors_->attributes(w);
            std::printf("at %d dpi on the %s monitor: %dx%d at %d, %d\n", dpi, small ? "small" : "large",
                        shown[dpi][small].width, shown[dpi][small].height, shown[dpi][small].x, shown[dpi][small].y);
            monitors_->close_window(w);
            EXPECT_GE(p.wait(10), 0) << "the window did not close";
        }
    }
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const XWindowAttributes& large = shown[dpi][false];
        EXPECT_EQ(large.width, 1280);
        EXPECT_EQ(large.height, 960);
        EXPECT_TRUE(large.x >= 0 && large.x + large.width <= 1920 && large.y >= 0 && large.y + large.height <= 1080)
            << large.width << "x" << large.height << " at " << large.x << ", " << large.y;
        const XWindowAttributes& small = shown[dpi][true];
        EXPECT_EQ(small.width * 3, small.height * 4) << small.width << "x" << small.height;
        EXPECT_GE(small.width, 640);
        EXPECT_TRUE(small.x >= 1920 && small.x + small.width <= 1920 + 1024 && small.y >= 0 &&
                    small.y + small.height <= 768)
            << small.width << "x" << small.height << " at " << small.x << ", " << small.y
            << ": not inside the monitor it opened on";
    }
    EXPECT_LT(shown[192][true].height, shown[96][true].height) << "the frame was not measured at the DPI";
}

// The helper window that stands for the preview box, driven through its standard input.
class PreviewParent {
public:
    explicit PreviewParent(const fs::path& dir)
    {
        int to[2], from[2];
        if (pipe(to) != 0 || pipe(from) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to[0], 0);
            dup2(from[1], 1);
            ::close(to[1]);
            ::close(from[0]);
            if (chdir(dir.c_str()) != 0) _exit(120);
            program_run::exec_program(wine("zapnik_preview_parent.exe"), program_run::environment(under_wine()));
        }
        ::close(to[0]);
        ::close(from[1]);
        in_ = to[1];
        from_ = from[0];
    }
    ~PreviewParent()
    {
        if (in_ >= 0) ::close(in_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The next line it prints, or "" after 10 s: Wine's own processes, which it may start,
    // hold its output open, so its end would never show as one.
    std::string line()
    {
        std::string text;
        for (char c = 0; c != '\n';) {
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || ::read(from_, &c, 1) != 1) return "";
            if (c != '\r') text += c;  // the helper's standard output is in text mode
        }
        return text;
    }
    std::string ask(const std::string& command)
    {
        const std::string text = command + "\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
        return line();
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int from_ = -1;
};

TEST_F(Wine, ThePreviewDrawsIntoTheWindowItIsGivenFollowsItsSizeAndEndsWithIt)
{
    PreviewParent parent(dir);
    const std::string started = parent.line();
    std::istringstream first(started);
    unsigned long long hwnd = 0;
    int width = 0, height = 0;
    ASSERT_TRUE(first >> hwnd >> width >> height) << "the helper window did not start: '" << started << "'";
    const std::string size = " " + std::to_string(width) + " " + std::to_string(height) + "\n";

    window_session::Program p(dir, under_wine({{"ZAPNIK_TRACE", "trace.txt"}}),
                              wine("zapnik.scr", {"/p", std::to_string(hwnd)}));
    std::string child;
    ASSERT_TRUE(wait_until(
        [&] {
            child = parent.ask("child");
            return child.rfind("child ", 0) == 0 && child.rfind("child 0 ", 0) != 0;
        },
        20))
        << p.err();
    EXPECT_NE(child.find(size), std::string::npos) << child << " in a window of" << size;
    ASSERT_TRUE(p.trace_has("initgraph = ", 10)) << p.trace();  // the game plays in it
    ASSERT_TRUE(wait_until([&] { return count_of(p.trace(), "kbhit = 0") >= 30; }, 10));

    EXPECT_EQ(parent.ask("resize 300 200"), "resized 300 200 0\n");
    EXPECT_TRUE(wait_until([&] { return parent.ask("child").find(" 300 200") != std::string::npos; }, 2))
        << "the preview did not follow its window's size";

    parent.ask("close");
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(p.wait(5), 0) << p.err();
    std::printf("the preview ended %.2f s after its window closed\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count());
}

TEST_F(Wine, TheSettingsBoxKeepsWhatIsChosen)
{
    const fs::path kept_file = wine_app_data() / "zapnik" / "screensaver.conf";
    ASSERT_FALSE(wine_app_data().empty()) << "no AppData folder in the Wine prefix";
    fs::remove(kept_file);
    window_session::Program p(dir, under_wine(), wine("zapnik.scr", {"/c"}));
    const Window box = x->find_window("Zapnik screensaver settings", 20);
    ASSERT_NE(box, 0u) << p.err();
    // Sound has the focus first: Space ticks it, End picks the last look, Enter is OK.
    ASSERT_TRUE(x->key(box, "space Tab End Tab End Return"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
    const std::string kept = slurp(kept_file);
    fs::remove(kept_file);
    EXPECT_NE(kept.find("sound = on\r\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("look = crt-amber\r\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("bugs = 9\r\n"), std::string::npos) << kept;
}

// The programs need Windows 10: the prefix says it is that (a new prefix of Wine 8 says 7).
TEST_F(Wine, ThePrefixIsWindows10)
{
    const auto r = program_run::run(dir, {"wine", "cmd", "/c", "ver"}, under_wine());
    EXPECT_NE(r.out.find("Microsoft Windows 10.0."), std::string::npos) << r.out;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    xsession::XSession session;
    std::string error;
    if (!session.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    wine_programs::x = &session;
    // One Wine session for all tests, its desktop on this X server: Wine's own processes
    // start with its first program, and stay (so each test's programs start quickly). They
    // get no descriptor of this program's, which they would hold open.
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", wine_programs::kNoWineExtras, 1);
    if (std::system("wineserver -k 2>/dev/null; wineserver -p 60 && wine wineboot </dev/null >/dev/null 2>&1") != 0) {
        std::fputs("cannot start Wine (is WINEPREFIX a prefix that scripts/windows test made?)\n", stderr);
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    [[maybe_unused]] const int ended = std::system("wineserver -k");
    return status;
}
