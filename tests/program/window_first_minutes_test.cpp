// What a person meets in the first minutes with the window, started as a desktop launcher
// starts it (standard input and output not terminals): the title as window managers read
// it, the keys shown on F1, the first window's size on common desktops, and the window
// remembered from one run to the next.
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/render/notice.h"
#include "tests/support/file_text.h"
#include "tests/support/png_rgb.h"
#include "tests/support/text_screen_picture.h"
#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using window_session::Program;
using xsession::wait_until;

class FirstMinutes : public window_session::WindowSession {
protected:
    // Ends the program at its title: a key starts play, the next ends it, and a third
    // closes the last screen.
    void end(Program& p, Window w)
    {
        ASSERT_TRUE(x.key(w, "space"));
        ASSERT_TRUE(wait_until([&] { return p.out().find("exit!") != std::string::npos && p.running(); }, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(x.key(w, "q"));
        ASSERT_TRUE(p.out_has("bugs!")) << p.out();
        ASSERT_TRUE(x.key(w, "x"));
        EXPECT_EQ(p.wait(10), 0) << p.err();
    }
    // Waits until both of the window's names are title, each as UTF8_STRING; says what they
    // were when they do not become it.
    ::testing::AssertionResult titled(Window w, const std::string& title)
    {
        std::string net, net_type, old, old_type;
        const bool ok = wait_until(
            [&] {
                return x.property(w, "_NET_WM_NAME", net, net_type) && x.property(w, "WM_NAME", old, old_type) &&
                       net == title && old == title && net_type == "UTF8_STRING" && old_type == "UTF8_STRING";
            },
            10);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "_NET_WM_NAME(" << net_type << ") = '" << net << "', WM_NAME("
                                             << old_type << ") = '" << old << "', not '" << title << "'";
    }
};

// The C locale (LC_ALL=C, or none at all) and a UTF-8 one alike: both names carry the em
// dash as UTF-8, during a hold and on the last screen.
TEST_F(FirstMinutes, TheTitleIsUtf8InWhateverLocale)
{
    for (const char* locale : {"LC_ALL=C", "LANG=C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string setting = locale;
        const auto eq = setting.find('=');
        Program p = quiet_program({}, {{"ZAPNIK_SCALE", "1"}, {setting.substr(0, eq), setting.substr(eq + 1)}});
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        ASSERT_TRUE(titled(w, "Zapnik"));
        ASSERT_TRUE(x.key(w, "Pause"));
        EXPECT_TRUE(titled(w, "Zapnik \xE2\x80\x94 Paused"));
        ASSERT_TRUE(x.key(w, "a"));
        ASSERT_TRUE(titled(w, "Zapnik"));
        ASSERT_TRUE(x.key(w, "space"));
        ASSERT_TRUE(x.key(w, "q"));
        ASSERT_TRUE(p.out_has("bugs!")) << p.out();
        EXPECT_TRUE(titled(w, "Zapnik \xE2\x80\x94 press a key to close"));
        ASSERT_TRUE(x.key(w, "x"));
        EXPECT_EQ(p.wait(10), 0) << p.err();
    }
}

using png_rgb::read_png_rgb;

// What the window shows with the keys drawn over picture, as the window draws them.
xsession::Image with_keys(const xsession::Image& picture)
{
    std::vector<uint32_t> pixels(picture.rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t{picture.rgb[3 * i]} << 16 | uint32_t{picture.rgb[3 * i + 1]} << 8 | picture.rgb[3 * i + 2];
    pc::draw_text_box(pc::Target{pixels.data(), picture.width, picture.width, picture.height, {}}, pc::key_lines());
    xsession::Image out = picture;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) out.rgb[3 * i + c] = static_cast<uint8_t>(pixels[i] >> (16 - 8 * c));
    return out;
}

// F1 shows the keys over the picture, at the title and in play, and the next key takes them
// down without reaching the program; the machine's screen and outputs never have them.
TEST_F(FirstMinutes, F1ShowsTheKeysUntilTheNextKey)
{
    Program p = quiet_program({}, {{"ZAPNIK_SCALE", "1"},
                                   {"ZAPNIK_TRACE", "trace.txt"},
                                   {"ZAPNIK_SNAPSHOT", "snap.png"},
                                   {"ZAPNIK_SCREENSHOTS", "shots"},
                                   {"ZAPNIK_FPS", "20"}});
    Window w = 0;
    ASSERT_TRUE(title_in_window(p, w));
    xsession::Image title;
    ASSERT_TRUE(wait_until(
        [&] {
            title = x.screenshot(w);
            return std::any_of(title.rgb.begin(), title.rgb.end(), [](uint8_t v) { return v != 0; });
        },
        5));
    const xsession::Image keys = with_keys(title);
    ASSERT_TRUE(x.key(w, "F1"));
    EXPECT_TRUE(wait_until([&] { return x.screenshot(w).rgb == keys.rgb; }, 5))
        << "not the title with the keys over it";
    ASSERT_TRUE(x.key(w, "ctrl+F5"));  // taken by the keys, and gone with them
    EXPECT_TRUE(wait_until([&] { return x.screenshot(w).rgb == title.rgb; }, 5)) << "the keys are still shown";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(dir / "shots")) << "the key that took the keys down made a screenshot";
    EXPECT_EQ(p.trace().find("getch"), std::string::npos) << "the key that took the keys down reached the program";

    // In play the game goes on under them; the screen, and so the snapshot, never has them.
    ASSERT_TRUE(x.key(w, "space"));
    ASSERT_TRUE(p.trace_has("kbhit = 0")) << p.trace();
    ASSERT_TRUE(x.key(w, "F1"));
    const auto box = pc::text_box_area(640, 480, pc::key_lines());
    ASSERT_TRUE(wait_until(
        [&] {
            const xsession::Image shown = x.screenshot(w);
            const uint8_t* c = shown.at(box.x + 1, box.y + 1);
            return c[0] == 0 && c[1] == 0 && c[2] == 0xAA;
        },
        5));
    kill(p.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const xsession::Image shown = x.screenshot(w);
    ASSERT_TRUE(x.key(w, "q q"));  // the first takes the keys down, the second ends play
    kill(p.pid(), SIGCONT);
    ASSERT_TRUE(p.out_has("bugs!")) << p.out();
    ASSERT_TRUE(x.key(w, "x"));
    EXPECT_EQ(p.wait(10), 0) << p.err();
    const std::string trace = p.trace();
    EXPECT_EQ(trace.find("getch = 113"), trace.rfind("getch = 113")) << "both reached the program";
    xsession::Image snap;
    ASSERT_TRUE(read_png_rgb(dir / "snap.png", snap));
    EXPECT_TRUE(with_keys(snap).rgb == shown.rgb) << "the window did not show the screen with the keys over it";
}

// Started from a launcher without its data files, the window shows the DOS program's own
// text, and under it, in a box of the window's own, where the program looked and what to
// do: the words of standard error, which nobody sees then. A key closes it.
TEST_F(FirstMinutes, WithoutItsDataFilesTheWindowSaysWhereItLookedAndWhatToDo)
{
    for (const char* name : {"znk.001", "znk.002", "znk.003"}) fs::remove(dir / name);
    Program p = quiet_program({"--sound=off"}, {{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_DATA", "/nonexistent/zapnik"}});
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << p.err();
    const std::string dos_text =
        "\a\r\n\r\n<ZAPNIK \xAF"
        "Cannot open ZNK.001\xAE ABORT>\r\n\r\n";
    ASSERT_TRUE(p.out_has(dos_text)) << p.out();
    EXPECT_EQ(p.out(), dos_text) << "standard output is the DOS program's text alone";

    const std::string said = p.err();
    const std::string prefix = "zapnik: ";
    ASSERT_EQ(said.rfind(prefix + "no znk.001 in ", 0), 0u) << said;
    ASSERT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string words = said.substr(prefix.size(), said.size() - prefix.size() - 1);
    for (const std::string& part : {dir.string(), std::string("/nonexistent/zapnik"), std::string("--data=DIR")})
        EXPECT_NE(words.find(part), std::string::npos) << words;

    const xsession::Image expected = text_screen_picture::text_screen_showing(p.out(), {.help = {words}});
    xsession::Image shown;
    EXPECT_TRUE(wait_until(
        [&] {
            shown = x.screenshot(w);
            return text_screen_picture::pixels_differing(shown, expected) == 0;
        },
        5))
        << text_screen_picture::pixels_differing(shown, expected)
        << " pixels differ from the DOS text with the help under it";
    EXPECT_NE(text_screen_picture::pixels_differing(shown, text_screen_picture::text_screen_showing(p.out())), 0)
        << "the help is not shown";
    EXPECT_TRUE(p.running()) << "the last screen did not wait for a key";
    ASSERT_TRUE(x.key(w, "x"));
    EXPECT_EQ(p.wait(10), 1) << p.err();
}

// Where a window is on the screen and how big: x, y, width, height.
std::string geometry(xsession::XSession& x, Window w)
{
    const XWindowAttributes a = x.attributes(w);
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

// With no --scale, the first window is as big as suits the desktop: whole multiples of
// 640 x 480 when 2x fits, else the largest 4:3 in 90 % of it; centred.
TEST_F(FirstMinutes, TheFirstWindowFitsTheDesktop)
{
    const struct {
        const char* screen;
        const char* window;
    } cases[] = {{"1366x768x24", "223,39 920x690"}, {"1920x1080x24", "320,60 1280x960"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        xsession::XSession desktop;
        std::string error;
        ASSERT_TRUE(desktop.start(error, c.screen)) << error;
        Program p = quiet_program({"--sound=off"});
        const Window w = desktop.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << p.err();
        EXPECT_EQ(geometry(desktop, w), c.window);
    }
}

class RememberedWindow : public FirstMinutes {
protected:
    // The program with its state kept in dir/state.
    Program remembering(const std::vector<std::string>& args = {})
    {
        return quiet_program(args, {{"XDG_STATE_HOME", (dir / "state").string()}});
    }
    fs::path state_file() const { return dir / "state" / "zapnik" / "window"; }
    void keep_state(const std::string& text) const
    {
        fs::create_directories(state_file().parent_path());
        std::ofstream(state_file()) << text;
    }
};

// The window a run leaves, moved and resized, is where and how the next one opens, unless
// --scale says how big; a place off every screen is not taken.
TEST_F(RememberedWindow, TheNextRunOpensTheWindowAsTheLastLeftIt)
{
    {
        Program p = remembering();
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        XMoveResizeWindow(x.connection(), w, 100, 50, 800, 600);
        XFlush(x.connection());
        ASSERT_TRUE(wait_until([&] { return geometry(x, w) == "100,50 800x600"; }, 5)) << geometry(x, w);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        end(p, w);
    }
    EXPECT_EQ(file_text::slurp(state_file()), "zapnik-window 1\nposition 100 50\nsize 800 600\nfullscreen off\n");
    const struct {
        std::vector<std::string> args;
        const char* window;
    } runs[] = {{{}, "100,50 800x600"}, {{"--scale=1"}, "100,50 640x480"}};
    for (const auto& run : runs) {
        Program p = remembering(run.args);
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        EXPECT_EQ(geometry(x, w), run.window);
        end(p, w);
    }

    keep_state("zapnik-window 1\nposition 5000 5000\nsize 800 600\nfullscreen off\n");
    {
        Program p = remembering();
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        EXPECT_EQ(geometry(x, w), "240,212 800x600") << "not centred on the 1280x1024 screen";
        end(p, w);
    }
    EXPECT_EQ(file_text::slurp(state_file()), "zapnik-window 1\nposition 240 212\nsize 800 600\nfullscreen off\n");
}

// Full screen is taken from the last run unless --fullscreen says otherwise, and kept with
// the window's place in a window. (A private X server has no window manager to make a
// window full screen, so the program's own state is what shows it.)
TEST_F(RememberedWindow, FullScreenIsRememberedUnlessTheSettingSaysOtherwise)
{
    const std::string full = "zapnik-window 1\nposition 10 20\nsize 720 540\nfullscreen on\n";
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "--fullscreen=off" : "remembered");
        keep_state(full);
        Program p = remembering(off ? std::vector<std::string>{"--fullscreen=off"} : std::vector<std::string>{});
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        end(p, w);
        EXPECT_EQ(file_text::slurp(state_file()),
                  off ? "zapnik-window 1\nposition 10 20\nsize 720 540\nfullscreen off\n" : full);
    }
}

// On a desktop other than the one it was left on, a window opens only as it fits: one from
// a larger desktop opens as the first run does, and what is kept is always 4:3 and on the
// desktop, even where the window was left out over its edge, not 4:3, or the desktop is
// smaller than a window may be.
TEST_F(RememberedWindow, TheWindowOpensAndIsKeptOnlyAsItFitsTheDesktop)
{
    const struct {
        const char* screen;
        const char* last;  // the state the run finds; none when empty
        const char* window;
        int left_x, left_y, left_w, left_h;  // where the run leaves it; 0 x 0: where it opened
        const char* kept;
    } cases[] = {
        {"1366x768x24", "position 161 140\nsize 1280 960", "223,39 920x690", 0, 0, 0, 0,
         "position 223 39\nsize 920 690"},
        {"1366x768x24", "position 100 50\nsize 800 600", "100,50 800x600", 900, 300, 800, 500,
         "position 702 270\nsize 664 498"},
        {"320x200x24", "", "28,1 264x198", 0, 0, 0, 0, "position 28 1\nsize 264 198"},
        {"320x200x24", "position 0 -20\nsize 320 240", "28,1 264x198", 0, 0, 0, 0, "position 28 1\nsize 264 198"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + ", " + (*c.last != '\0' ? c.last : "the first run"));
        fs::remove_all(dir / "state");
        if (*c.last != '\0') keep_state(std::string("zapnik-window 1\n") + c.last + "\nfullscreen off\n");
        xsession::XSession desktop;
        std::string error;
        ASSERT_TRUE(desktop.start(error, c.screen)) << error;
        {
            Program p = remembering({"--sound=off"});
            const Window w = desktop.find_window("Zapnik", 10);
            ASSERT_NE(w, 0u) << p.err();
            ASSERT_TRUE(p.out_has("exit!")) << p.out();
            EXPECT_EQ(geometry(desktop, w), c.window);
            if (c.left_w != 0) {
                XMoveResizeWindow(desktop.connection(), w, c.left_x, c.left_y, c.left_w, c.left_h);
                XFlush(desktop.connection());
                const std::string left = std::to_string(c.left_x) + "," + std::to_string(c.left_y) + " " +
                                         std::to_string(c.left_w) + "x" + std::to_string(c.left_h);
                ASSERT_TRUE(wait_until([&] { return geometry(desktop, w) == left; }, 5)) << geometry(desktop, w);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            ASSERT_TRUE(desktop.key(w, "space"));
            ASSERT_TRUE(desktop.key(w, "q"));
            ASSERT_TRUE(p.out_has("bugs!")) << p.out();
            ASSERT_TRUE(desktop.key(w, "x"));
            EXPECT_EQ(p.wait(10), 0) << p.err();
        }
        EXPECT_EQ(file_text::slurp(state_file()), std::string("zapnik-window 1\n") + c.kept + "\nfullscreen off\n");
    }
}

// The first run that can keep a state shows "F1: keys" at the bottom for a few seconds;
// the runs after it do not.
TEST_F(RememberedWindow, TheFirstRunPointsOutTheKeys)
{
    const auto bar_at_bottom_left = [&](Window w) {
        const xsession::Image img = x.screenshot(w);
        if (img.width < 40) return false;
        const uint8_t* c = img.at(10, img.height - 10);
        return c[0] == 0 && c[1] == 0 && c[2] == 0xAA;
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first run" : "next run");
        Program p = remembering({"--scale=1"});
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        if (first) {
            EXPECT_TRUE(wait_until([&] { return bar_at_bottom_left(w); }, 2));
            EXPECT_TRUE(wait_until([&] { return !bar_at_bottom_left(w); }, 8)) << "the hint stays";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_FALSE(bar_at_bottom_left(w));
        }
        end(p, w);
    }
}

// The remembered place is a link to what is no regular file: that stays what it was, the
// link stays, and one line says why the window is not remembered.
TEST_F(RememberedWindow, ALinkToWhatIsNoRegularFileIsLeftAsItIs)
{
    for (const char* kind : {"fifo", "device", "folder"}) {
        SCOPED_TRACE(kind);
        const fs::path target = dir / (std::string("target-") + kind);
        const std::string k = kind;
        if (k == "fifo") {
            ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        } else if (k == "device") {
            ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        } else {
            fs::create_directories(target);
        }
        struct stat before {};
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        fs::remove(state_file());
        fs::create_directories(state_file().parent_path());
        fs::create_symlink(target, state_file());
        {
            Program p = remembering({"--scale=1"});
            Window w = 0;
            ASSERT_TRUE(title_in_window(p, w));
            end(p, w);
            const std::string err = p.err();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.rfind("zapnik: the window is not remembered: ", 0), 0u) << err;
            EXPECT_NE(err.find(target.string() + " is a"), std::string::npos) << err;
        }
        EXPECT_TRUE(fs::is_symlink(state_file()));
        struct stat after {};
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "changed into another kind of file";
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        std::size_t beside = 0;
        for (const auto& entry : fs::directory_iterator(dir)) beside += entry.path().filename().string()[0] == '.';
        EXPECT_EQ(beside, 0u) << "a new file is left beside it";
    }
}

}  // namespace
