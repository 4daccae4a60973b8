// The game itself in a native Wayland window, under a private weston on its X11 back end
// (tools/harness/weston_session.h): the title and play at the output's scale 2, pixel for
// pixel; the title that says Paused; the window remembered without a place; a compositor
// without a seat; and a title screen that does no frame work. Screenshots are of weston's
// output, in its real pixels.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/png_rgb.h"
#include "tests/support/test_folder.h"
#include "tests/support/window_session.h"
#include "tools/harness/weston_session.h"

namespace {

namespace fs = std::filesystem;
using window_session::Program;
using xsession::Image;
using xsession::wait_until;
using xsession::WestonSession;

// The picture scaled by scale each way.
Image scaled(const Image& picture, int scale)
{
    Image out{picture.width * scale, picture.height * scale, {}};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::copy_n(picture.at(x / scale, y / scale), 3,
                        out.rgb.data() + (static_cast<std::size_t>(y) * out.width + x) * 3);
    return out;
}

bool same_at(const Image& shot, const Image& picture, int left, int top)
{
    for (int y = 0; y < picture.height; ++y)
        if (!std::equal(picture.at(0, y), picture.at(0, y) + picture.width * 3, shot.at(left, top + y))) return false;
    return true;
}

// Where picture shows in shot, pixel for pixel; none when it shows nowhere. The first of its
// pixels that is not black is looked for first, then the whole picture there.
std::optional<std::pair<int, int>> find_in(const Image& shot, const Image& picture)
{
    if (picture.width > shot.width || picture.height > shot.height) return std::nullopt;
    int px = -1, py = -1;
    for (int y = 0; y < picture.height && px < 0; ++y)
        for (int x = 0; x < picture.width && px < 0; ++x)
            if (picture.at(x, y)[0] != 0 || picture.at(x, y)[1] != 0 || picture.at(x, y)[2] != 0) px = x, py = y;
    if (px < 0) return std::nullopt;
    for (int top = 0; top + picture.height <= shot.height; ++top)
        for (int left = 0; left + picture.width <= shot.width; ++left)
            if (std::equal(picture.at(px, py), picture.at(px, py) + 3, shot.at(left + px, top + py)) &&
                same_at(shot, picture, left, top))
                return std::pair{left, top};
    return std::nullopt;
}

std::size_t colours_in(const Image& img)
{
    std::set<uint32_t> seen;
    for (std::size_t i = 0; i < img.rgb.size(); i += 3)
        seen.insert(uint32_t{img.rgb[i]} << 16 | uint32_t{img.rgb[i + 1]} << 8 | img.rgb[i + 2]);
    return seen.size();
}

long voluntary_switches(pid_t pid)
{
    long n = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) n += std::stol(line.substr(24));
    }
    return n;
}

class WaylandGame : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        for (const char* name : {"znk.001", "znk.002", "znk.003"})
            fs::copy_file(fs::path(ZAPNIK_DATA) / name, dir / name);
    }

    void start(int scale, WestonSession::Backend backend = WestonSession::Backend::x11)
    {
        std::string error;
        ASSERT_TRUE(weston.start(error, dir / "weston", scale, backend, 760, 600)) << error;
    }

    // The game on weston alone: no X display to fall back on.
    Program game(std::map<std::string, std::string> settings, const std::vector<std::string>& args = {})
    {
        settings.emplace("WAYLAND_DISPLAY", weston.socket());
        settings.emplace("XDG_RUNTIME_DIR", weston.runtime().string());
        settings.emplace("DISPLAY", "");
        settings.emplace("HOME", (dir / "home").string());
        settings.emplace("SDL_AUDIODRIVER", "dummy");
        return Program(dir, std::move(settings), args);
    }

    WestonSession weston;
};

// At the output's scale 2, the window of ZAPNIK_SCALE=2 is 1280 x 960 real pixels: the title
// is there as Ctrl+F5 saves it, and in play, held still between two frames, the window shows
// the frame buffer scaled by 2 and nothing else (a compositor's scaling of a smaller picture
// would show colours between the screen's).
TEST_F(WaylandGame, TheTitleAndPlayAreTheScreenAtTheOutputsRealPixels)
{
    start(2);
    Program p = game({{"ZAPNIK_SCALE", "2"},
                      {"ZAPNIK_FPS", "4"},
                      {"ZAPNIK_SNAPSHOT", "snap.png"},
                      {"ZAPNIK_TRACE", "trace.txt"},
                      {"ZAPNIK_SCREENSHOTS", "shots"}});
    ASSERT_TRUE(p.out_has("exit!")) << p.err();
    ASSERT_TRUE(wait_until(
        [&] {
            weston.key("ctrl+F5");
            return fs::exists(dir / "shots/zapnik-001.png");
        },
        10))
        << p.err();
    Image title;
    ASSERT_TRUE(wait_until([&] { return png_rgb::read_png_rgb(dir / "shots/zapnik-001.png", title); }, 5));
    ASSERT_EQ(title.width, 1280);
    ASSERT_EQ(title.height, 960);
    std::optional<std::pair<int, int>> at;
    EXPECT_TRUE(wait_until([&] { return (at = find_in(weston.screenshot(), title)).has_value(); }, 5))
        << "the title is not in weston's output";

    ASSERT_TRUE(weston.key("space"));
    ASSERT_TRUE(wait_until(
        [&] {
            const std::string t = p.trace();
            std::size_t n = 0;
            for (auto i = t.find("kbhit = 0"); i != std::string::npos; i = t.find("kbhit = 0", i + 1)) ++n;
            return n >= 3;
        },
        10))
        << p.trace();
    kill(p.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Image shown = weston.screenshot();
    ASSERT_TRUE(weston.key("q"));
    kill(p.pid(), SIGCONT);
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a")) << p.out();

    Image snap;
    ASSERT_TRUE(png_rgb::read_png_rgb(dir / "snap.png", snap));
    ASSERT_EQ(snap.width, 640);
    const Image expected = scaled(snap, 2);
    at = find_in(shown, expected);
    ASSERT_TRUE(at.has_value()) << "the window's picture is not the frame buffer scaled by 2";
    // Where the title was, so the same window, and a crop of it holds the screen's colours only.
    Image crop{400, 300, {}};
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x) {
            const uint8_t* c = shown.at(at->first + 440 + x, at->second + 330 + y);
            crop.rgb.insert(crop.rgb.end(), c, c + 3);
        }
    EXPECT_LE(colours_in(crop), colours_in(snap));
}

// The title says when the program is held, as on X11; the remembered window keeps its size
// and full screen, but Wayland tells no place, so the one from before stays.
TEST_F(WaylandGame, TheTitleSaysPausedAndTheWindowIsRememberedWithoutAPlace)
{
    start(1);
    fs::create_directories(dir / "home/.local/state/zapnik");
    std::ofstream(dir / "home/.local/state/zapnik/window")
        << "zapnik-window 1\nposition 123 45\nsize 700 525\nfullscreen off\n";
    const std::string first_line = file_text::slurp(dir / "home/.local/state/zapnik/window");
    Program p = game({{"ZAPNIK_FPS", "4"}, {"ZAPNIK_TRACE", "trace.txt"}, {"WAYLAND_DEBUG", "1"}});
    ASSERT_TRUE(p.out_has("exit!")) << p.err().substr(0, 2000);
    // Keys go to the window once it has the keyboard.
    ASSERT_TRUE(
        wait_until([&] { return std::regex_search(p.err(), std::regex("wl_keyboard@[0-9]+\\.enter\\(")); }, 10));
    ASSERT_TRUE(weston.key("space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0"));
    ASSERT_TRUE(weston.key("Pause"));
    EXPECT_TRUE(
        wait_until([&] { return p.err().find(".set_title(\"Zapnik \u2014 Paused\")") != std::string::npos; }, 5));
    ASSERT_TRUE(weston.key("a"));  // ends the hold
    EXPECT_TRUE(wait_until(
        [&] {
            const std::string err = p.err();
            return err.rfind(".set_title(\"Zapnik\")") > err.find(".set_title(\"Zapnik \u2014 Paused\")");
        },
        5));
    ASSERT_TRUE(weston.key("q"));
    ASSERT_TRUE(p.out_has("bugs!"));
    ASSERT_TRUE(weston.key("x"));  // closes the score
    EXPECT_EQ(p.wait(10), 0);
    EXPECT_EQ(file_text::slurp(dir / "home/.local/state/zapnik/window"),
              "zapnik-window 1\nposition 123 45\nsize 700 525\nfullscreen off\n")
        << "first: " << first_line;
}

// A compositor without a seat, where SDL 2.26 would crash inside SDL_Init: the game goes on
// without a window, saying why in one line, or takes the next driver the user lists, or X11
// where there is an X display.
TEST_F(WaylandGame, ASeatlessCompositorIsPassedOverNotACrash)
{
    start(1, WestonSession::Backend::headless);
    const std::string seatless =
        "the Wayland compositor on WAYLAND_DISPLAY=" + weston.socket() + " offers no seat (keyboard or pointer)";
    {
        Program p = game({{"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_SOUND", "off"}});
        EXPECT_EQ(p.wait(20), 255) << p.err();
        EXPECT_EQ(p.err(), "zapnik: no window: " + seatless + "\n");
    }
    {
        // A driver the user lists after Wayland is the one the window opens through.
        Program p = game({{"ZAPNIK_SOUND", "off"}, {"SDL_VIDEODRIVER", "wayland,offscreen"}});
        EXPECT_EQ(p.wait(1), -1) << "ended: " << p.err();
        EXPECT_EQ(p.err(), "zapnik: " + seatless + "; the window opens through SDL's offscreen driver instead\n");
    }
    xsession::XSession x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    Program p = game({{"ZAPNIK_SOUND", "off"}, {"DISPLAY", getenv("DISPLAY")}});
    EXPECT_NE(x.find_window("Zapnik", 10), 0u) << p.err();
    EXPECT_TRUE(p.running());
    EXPECT_EQ(p.err(), "zapnik: " + seatless + "; the window opens through X11 instead\n");
}

// A Wayland desktop has no root window: the screensaver alone covers the screen instead.
TEST_F(WaylandGame, TheScreensaverAloneIsFullScreen)
{
    start(1);
    Program p = game({{"WAYLAND_DEBUG", "1"}}, {"--screensaver"});
    EXPECT_TRUE(wait_until([&] { return p.err().find(".set_fullscreen(") != std::string::npos; }, 10))
        << p.err().substr(0, 3000);
    EXPECT_TRUE(p.running());
}

// At the title nothing changes: once shown, the window sleeps until the compositor or a key
// says something, and draws no frame.
TEST_F(WaylandGame, TheTitleDoesNoFrameWork)
{
    start(1);
    Program p = game({{"ZAPNIK_FPS", "60"}, {"ZAPNIK_SOUND", "off"}});
    ASSERT_TRUE(p.out_has("exit!")) << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the first frame shown, its buffer let go of
    const long before = voluntary_switches(p.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LE(voluntary_switches(p.pid()) - before, 2);
}

}  // namespace
