// The window's picture on Wayland, through a real compositor: weston on its X11 back end in
// a private Xvfb (tools/harness/weston_session.h), its output at scale 1 and 2, a test
// picture shown by zapnik_painter_window through the window's Wayland painter; and weston's
// headless back end, which has no seat. Screenshots are of weston's window on the Xvfb, in
// the output's real pixels.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/test_folder.h"
#include "tools/harness/weston_session.h"

namespace {

using xsession::Image;
using xsession::WestonSession;

constexpr std::array<uint32_t, 16> kColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The painter window's test picture (tools/painter_window.cpp): colour number at (x, y).
int test_pixel(int x, int y)
{
    const int band = x * 16 / 640;
    return y < 40 && (x + y) % 2 == 1 ? (band + 1) % 16 : band;
}

uint32_t rgb_at(const Image& img, int x, int y)
{
    const uint8_t* p = img.at(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// The painter window, started with the session's environment and watched.
class PainterRun {
public:
    PainterRun(const std::filesystem::path& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env = {})
        : out_(dir / "out.txt"), err_(dir / "err.txt")
    {
        std::vector<std::string> env{"PATH=/usr/bin:/bin"};
        env.insert(env.end(), extra_env.begin(), extra_env.end());  // first: these win
        for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = getenv(name)) env.push_back(std::string(name) + "=" + value);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            dup2(out, 1);
            dup2(err, 2);
            dup2(in, 0);
            std::vector<char*> argv{const_cast<char*>(ZAPNIK_PAINTER_WINDOW)}, envp;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            for (auto& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(ZAPNIK_PAINTER_WINDOW, argv.data(), envp.data());
            _exit(121);
        }
    }
    ~PainterRun()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string out() const { return file_text::slurp(out_); }
    std::string err() const { return file_text::slurp(err_); }
    bool has_line(const std::string& line) const
    {
        return ("\n" + out()).find("\n" + line + "\n") != std::string::npos;
    }
    bool wait_line(const std::string& line, double seconds = 20)
    {
        return xsession::wait_until([&] { return has_line(line); }, seconds);
    }
    // Its exit status once it ends, or -1 after seconds.
    int finish(double seconds = 20)
    {
        int raw = 0;
        if (!xsession::wait_until([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, seconds)) return -1;
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    pid_t pid() const { return pid_; }

private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
};

// Where the picture's top-left corner is in a screenshot of it at scale: found by the row
// where band 1 (below the checkered rows) starts after a whole band 0.
bool find_picture(const Image& img, int scale, int& left, int& top)
{
    const int band = 40 * scale;
    for (int y = 0; y < img.height; ++y)
        for (int x = band; x + band < img.width; ++x) {
            if (rgb_at(img, x, y) != kColours[1] || rgb_at(img, x - 1, y) != kColours[0]) continue;
            bool run = true;
            for (int i = 0; i < band && run; ++i)
                run = rgb_at(img, x - band + i, y) == kColours[0] && rgb_at(img, x + i, y) == kColours[1];
            if (!run) continue;
            left = x - band;
            top = y - 40 * scale;
            return top >= 0 && left + 640 * scale <= img.width && top + 480 * scale <= img.height;
        }
    return false;
}

class WaylandWindow : public test_folder::Test {
protected:
    void start(int scale, WestonSession::Backend backend = WestonSession::Backend::x11)
    {
        std::string error;
        ASSERT_TRUE(weston.start(error, dir / "weston", scale, backend, 900, 640)) << error;
    }
    WestonSession weston;
};

// At scale 2 the picture is drawn at the output's pixels: each of the picture's pixels a
// 2 x 2 square of its own colour, never a colour between (a compositor's scaling of a
// picture at scale 1 shows hundreds), and at scale 1 pixel for pixel.
TEST_F(WaylandWindow, ThePictureIsTheScreenScaledByTheOutputsWholeScale)
{
    for (const int scale : {2, 1}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WestonSession session;
        std::string error;
        ASSERT_TRUE(session.start(error, dir / ("weston" + std::to_string(scale)), scale, WestonSession::Backend::x11,
                                  900, 640))
            << error;
        PainterRun run(dir, {"--size=640x480"});
        ASSERT_TRUE(run.wait_line("painter wayland")) << run.out() << run.err();
        const std::string picture =
            "picture " + std::to_string(640 * scale) + " " + std::to_string(480 * scale) + " " + std::to_string(scale);
        ASSERT_TRUE(run.wait_line(picture)) << run.out() << run.err();
        Image shot;
        int left = 0, top = 0;
        ASSERT_TRUE(xsession::wait_until(
            [&] {
                shot = session.screenshot();
                return find_picture(shot, scale, left, top);
            },
            10))
            << run.out() << run.err();
        std::set<uint32_t> seen;
        long wrong = 0;
        for (int y = 0; y < 480 * scale; ++y)
            for (int x = 0; x < 640 * scale; ++x) {
                const uint32_t got = rgb_at(shot, left + x, top + y);
                seen.insert(got);
                wrong += got != kColours[test_pixel(x / scale, y / scale)];
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(seen.size(), 16u);
        // Libdecor's title bar is there, above the picture: a row of one colour as wide as it,
        // where weston put the window low enough to show it (it picks the place at random).
        if (top < 40 * scale) continue;
        bool bar = false;
        for (int y = std::max(0, top - 48 * scale); y < top && !bar; ++y) {
            int same = 0;
            for (int x = left; x < left + 640 * scale; ++x) same += rgb_at(shot, x, y) == rgb_at(shot, left + 1, y);
            bar = same > 600 * scale && rgb_at(shot, left + 1, y) != rgb_at(shot, 2, 2);
        }
        EXPECT_TRUE(bar) << "no title bar above the picture at " << left << "," << top;
    }
}

// A key typed into weston's window reaches the window; SDL_VIDEODRIVER=x11 still gives X11
// (here weston's own X server), with its painter.
TEST_F(WaylandWindow, KeysComeAndX11StaysAvailable)
{
    start(1);
    {
        PainterRun run(dir, {});
        ASSERT_TRUE(run.wait_line("picture 640 480 1")) << run.out() << run.err();
        ASSERT_TRUE(xsession::wait_until(
            [&] {
                weston.key("space");
                return run.has_line("key Space");
            },
            10))
            << run.out();
    }
    PainterRun x11(dir, {"--seconds=1"}, {"SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(x11.finish(), 0) << x11.err();
    EXPECT_TRUE(x11.has_line("driver x11")) << x11.out();
    EXPECT_TRUE(x11.has_line("painter x11")) << x11.out();
    EXPECT_TRUE(x11.has_line("xwayland no")) << x11.out();
}

// The app id is the desktop file's name, so the dock shows the launcher's icon and name.
TEST_F(WaylandWindow, TheAppIdIsTheDesktopFilesName)
{
    start(1);
    PainterRun run(dir, {"--seconds=0.5"}, {"WAYLAND_DEBUG=1"});
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.err().find("xdg_toplevel@"), std::string::npos);
    EXPECT_NE(run.err().find(".set_app_id(\"zapnik\")"), std::string::npos);
}

// An X server that is Xwayland is told apart: a Wayland desktop never shows its root.
TEST_F(WaylandWindow, XwaylandIsToldApart)
{
    weston.with_xwayland();
    start(1);
    const std::string display = weston.xwayland_display();
    ASSERT_FALSE(display.empty());
    PainterRun run(dir, {"--driver=x11", "--seconds=0.5"}, {"DISPLAY=" + display});
    EXPECT_EQ(run.finish(), 0) << run.err();
    EXPECT_TRUE(run.has_line("xwayland yes")) << run.out() << run.err();
}

// The screensaver on the root of Xwayland, which a Wayland desktop never shows, says so
// instead of drawing where nobody sees it, as a window that is not there is refused.
TEST_F(WaylandWindow, TheScreensaverFindsNoRootOnXwayland)
{
    weston.with_xwayland();
    start(1);
    const std::string display = weston.xwayland_display();
    ASSERT_FALSE(display.empty());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (chdir(ZAPNIK_DATA) != 0) _exit(120);
        const std::string d = "DISPLAY=" + display;
        char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(d.c_str()), nullptr};
        execle(ZAPNIK_BINARY, ZAPNIK_BINARY, "--no-config", "--screensaver", "--root", static_cast<char*>(nullptr),
               env);
        _exit(121);
    }
    int raw = 0;
    // Drawing on the root instead, it would play on until stopped.
    if (!xsession::wait_until([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, 20)) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(file_text::slurp(dir / "err.txt")
                  .find("zapnik: a Wayland desktop has no root window to draw on (zapnik --screensaver alone "
                        "plays in a full-screen window)"),
              std::string::npos)
        << file_text::slurp(dir / "err.txt");
}

// A compositor without a seat, where SDL 2.26 would crash inside SDL_Init: X11 is taken
// where there is one, with one line saying why; else no window, and why.
TEST_F(WaylandWindow, ASeatlessCompositorFallsBackOnX11OrSaysWhy)
{
    start(1, WestonSession::Backend::headless);
    {
        PainterRun alone(dir, {"--seconds=1"});
        EXPECT_EQ(alone.finish(), 3) << alone.out();
        EXPECT_EQ(alone.err(), "zapnik: no window: the Wayland compositor on WAYLAND_DISPLAY=" + weston.socket() +
                                   " offers no seat (keyboard or pointer)\n");
    }
    xsession::XSession x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    PainterRun beside(dir, {"--seconds=1"});
    EXPECT_EQ(beside.finish(), 0) << beside.err();
    EXPECT_TRUE(beside.has_line("driver x11")) << beside.out();
    EXPECT_EQ(beside.err(), "zapnik: the Wayland compositor on WAYLAND_DISPLAY=" + weston.socket() +
                                " offers no seat (keyboard or pointer); the window opens through X11 instead\n");
}

// A controller's button types a key: SDL's virtual controller, opened as it comes.
TEST_F(WaylandWindow, AControllersButtonIsAKey)
{
    start(1);
    PainterRun run(dir, {"--virtual-pad"});
    ASSERT_TRUE(run.wait_line("gamepads 1")) << run.out() << run.err();
    EXPECT_TRUE(run.wait_line("pad 32")) << run.out() << run.err();
}

// A picture that stands still costs nothing: once shown, the window sleeps on the
// connection until the compositor says something, and draws nothing.
TEST_F(WaylandWindow, AStillPictureDoesNoFrameWork)
{
    start(1);
    PainterRun run(dir, {"--seconds=3"});
    ASSERT_TRUE(run.wait_line("picture 640 480 1")) << run.out() << run.err();
    usleep(1'000'000);  // the compositor's first answers (the frame, the buffer's release) are in
    const auto switches = [&] {
        std::ifstream in("/proc/" + std::to_string(run.pid()) + "/status");
        long n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) n = std::stol(line.substr(24));
        return n;
    };
    const long before = switches();
    usleep(1'000'000);
    const long after = switches();
    EXPECT_LE(after - before, 2);
    EXPECT_EQ(run.finish(), 0);
    // The first picture, and at most the times the compositor asks for all of it as it maps
    // the window (which a slow start, under the sanitizers, sees after the first).
    const auto at = run.out().find("\nframes ");
    ASSERT_NE(at, std::string::npos) << run.out();
    EXPECT_LE(std::stoi(run.out().substr(at + 8)), 3) << run.out();
}

}  // namespace
