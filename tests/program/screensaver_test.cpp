// The screensaver on a private X server, started as screensaver managers start it: into a
// window the test made (by -window-id, or XSCREENSAVER_WINDOW with -root), at that window's
// size and shape, playing with no key pressed, deaf to keys, and ended by a signal.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

using window_session::Program;
using xsession::Image;
using xsession::wait_until;

// A colour the machine never shows: where it is seen, nothing was drawn.
constexpr unsigned long kUnpainted = 0x3366CC;

std::string hex(unsigned long id)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The frames played so far: key polls that found no key.
std::size_t frames(const Program& p)
{
    const std::string t = p.trace();
    std::size_t n = 0;
    for (auto at = t.find("kbhit = 0"); at != std::string::npos; at = t.find("kbhit = 0", at + 1)) ++n;
    return n;
}

// Where the picture shows in a window: the box of pixels that are neither black (the bars,
// the night sky) nor unpainted, and how many are unpainted.
struct Coverage {
    int left = -1, top = -1, right = -1, bottom = -1;
    long unpainted = 0;
};

Coverage coverage(const Image& img)
{
    Coverage c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            if (p[0] == 0x33 && p[1] == 0x66 && p[2] == 0xCC) {
                ++c.unpainted;
                continue;
            }
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            if (c.left < 0 || x < c.left) c.left = x;
            if (c.top < 0 || y < c.top) c.top = y;
            c.right = std::max(c.right, x);
            c.bottom = std::max(c.bottom, y);
        }
    return c;
}

long pixels_differing(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

// The test acts as the screensaver manager: a client of its own on the test's X server.
class Screensaver : public window_session::WindowSession {
protected:
    void SetUp() override
    {
        WindowSession::SetUp();
        if (HasFatalFailure()) return;
        dpy = XOpenDisplay(x.display().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override
    {
        if (dpy != nullptr) XCloseDisplay(dpy);
        WindowSession::TearDown();
    }

    // A window as a screensaver manager makes one: mapped, painted in the unpainted colour.
    Window make_window(int width, int height, int x_at = 0)
    {
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x_at, 0, width, height, 0, 0, kUnpainted);
        XStoreName(dpy, w, "manager's window");
        XMapWindow(dpy, w);
        XSync(dpy, False);
        return w;
    }

    // The window's picture once it is drawn all over and shows graphics: no unpainted pixel
    // left and something lit below the text screen's title rows.
    Image drawn(Window w)
    {
        Image img;
        wait_until(
            [&] {
                img = x.screenshot(w);
                const Coverage c = coverage(img);
                return c.unpainted == 0 && c.bottom > img.height / 2;
            },
            10);
        return img;
    }

    // The picture is the largest 4:3 area of the window, centred: lit pixels reach its
    // edges (the backdrop touches the top, the ground fill the bottom and both sides) and
    // none is outside it.
    void expect_fitted(const Image& img, const std::string& what)
    {
        const int w = std::min(img.width, img.height * 4 / 3), h = w * 3 / 4;
        const int left = (img.width - w) / 2, top = (img.height - h) / 2;
        const Coverage c = coverage(img);
        EXPECT_EQ(c.unpainted, 0) << what;
        EXPECT_NEAR(c.left, left, 2) << what;
        EXPECT_NEAR(c.right, left + w - 1, 2) << what;
        EXPECT_NEAR(c.top, top, 2) << what;
        EXPECT_NEAR(c.bottom, top + h - 1, 2) << what;
    }

    bool frames_pass(Program& s, std::size_t more)
    {
        const std::size_t start = frames(s);
        return wait_until([&] { return frames(s) >= start + more; }, 10);
    }

    ::Display* dpy = nullptr;
};

// Ended by the manager's signal: play ends as by a key, the score line comes out, and the
// process ends of that signal, having left the manager's window as it was.
void expect_ended_by_term(Program& s)
{
    kill(s.pid(), SIGTERM);
    ASSERT_NE(s.wait(10), -1) << "still running after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(s.raw_status()) && WTERMSIG(s.raw_status()) == SIGTERM) << "wait status " << s.raw_status();
    EXPECT_NE(s.out().find("nasty little bugs!\r\n\r\n\a"), std::string::npos) << s.out();
    EXPECT_EQ(s.err(), "");
}

TEST_F(Screensaver, DrawsIntoTheManagerWindowAtItsSizeAndFollowsItsResizes)
{
    const Window w = make_window(800, 400);
    auto s = quiet_program({"--screensaver", "-window-id", hex(w)}, {{"ZAPNIK_TRACE", "trace.txt"}});
    ASSERT_TRUE(wait_until([&] { return s.trace().find("initgraph") != std::string::npos; }, 10)) << s.err();
    EXPECT_EQ(s.trace().rfind("getch = 32\n", 0), 0u) << "play did not start with the machine's own key";

    const Image wide = drawn(w);
    expect_fitted(wide, "800 x 400");
    // The swarm moves: a later frame shows otherwise.
    ASSERT_TRUE(frames_pass(s, 30));
    Image later;
    EXPECT_TRUE(wait_until([&] { return pixels_differing(wide, later = x.screenshot(w)) > 0; }, 10))
        << "the picture does not change";

    // The manager's window gets a new shape, and is painted over unpainted: the picture
    // follows.
    XResizeWindow(dpy, w, 300, 500);
    XClearArea(dpy, w, 0, 0, 0, 0, True);
    XSync(dpy, False);
    Image tall;
    ASSERT_TRUE(wait_until(
        [&] {
            tall = x.screenshot(w);
            const Coverage c = coverage(tall);
            return tall.width == 300 && c.unpainted == 0 && c.bottom > 250;
        },
        10))
        << "not drawn again after the resize";
    expect_fitted(tall, "300 x 500");

    expect_ended_by_term(s);
    char* name = nullptr;
    ASSERT_NE(XFetchName(dpy, w, &name), 0) << "the window is gone";
    EXPECT_STREQ(name, "manager's window");
    XFree(name);
}

TEST_F(Screensaver, TakesTheWindowHandedOverInTheEnvironment)
{
    const Window decoy = make_window(200, 150, 700);
    const Window w = make_window(640, 480);
    auto s = quiet_program({"--screensaver", "-root", "3"},
                           {{"XSCREENSAVER_WINDOW", hex(w)}, {"ZAPNIK_TRACE", "trace.txt"}});
    expect_fitted(drawn(w), "640 x 480");
    EXPECT_GT(coverage(x.screenshot(decoy)).unpainted, 0) << "drawn elsewhere too";
    ASSERT_TRUE(frames_pass(s, 10));
    expect_ended_by_term(s);
}

// A manager that destroys its window has no more use for the picture: play ends as when a
// window is closed, with no X error.
TEST_F(Screensaver, PlayEndsWhenTheManagerDestroysItsWindow)
{
    const Window w = make_window(320, 240);
    auto s = quiet_program({"--screensaver", "--window-id=" + hex(w)}, {{"ZAPNIK_TRACE", "trace.txt"}});
    drawn(w);
    ASSERT_TRUE(frames_pass(s, 10));
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    ASSERT_NE(s.wait(10), -1) << "still running without its window";
    ASSERT_TRUE(WIFEXITED(s.raw_status())) << "wait status " << s.raw_status();
    EXPECT_EQ(WEXITSTATUS(s.raw_status()), 0);
    EXPECT_NE(s.out().find("nasty little bugs!\r\n\r\n\a"), std::string::npos) << s.out();
    EXPECT_EQ(s.err(), "");
}

TEST_F(Screensaver, InAWindowOfItsOwnKeysDoNotEndIt)
{
    auto s = quiet_program({"--screensaver"}, {{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_TRACE", "trace.txt"}});
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << s.err();
    ASSERT_TRUE(frames_pass(s, 5)) << "play did not start on its own";
    // Nor does Pause hold it: only a key would end the hold.
    ASSERT_TRUE(x.key(w, "space q Escape Return Pause"));
    ASSERT_TRUE(frames_pass(s, 30)) << "held";
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.trace().find("kbhit = 1"), std::string::npos) << "a key reached the program";
    expect_ended_by_term(s);
}

TEST_F(Screensaver, AWindowThatIsNotThereIsRefused)
{
    auto s = quiet_program({"--screensaver", "--window-id=0x1fffff00"});
    ASSERT_NE(s.wait(10), -1);
    ASSERT_TRUE(WIFEXITED(s.raw_status()));
    EXPECT_EQ(WEXITSTATUS(s.raw_status()), 2);
    EXPECT_EQ(s.err(), "zapnik: there is no window 0x1fffff00 on DISPLAY=" + x.display() + "\n");
    EXPECT_EQ(s.out(), "");
}

// A screensaver never waits on its last screen for a key that cannot come.
TEST_F(Screensaver, WhenGraphicsCannotStartItEndsAtOnce)
{
    const Window w = make_window(320, 240);
    auto s = quiet_program({"--screensaver", "--adapter=none", "-window-id", hex(w)});
    ASSERT_NE(s.wait(10), -1) << "waiting on its last screen";
    ASSERT_TRUE(WIFEXITED(s.raw_status())) << "wait status " << s.raw_status();
    EXPECT_EQ(WEXITSTATUS(s.raw_status()), 255);
    EXPECT_NE(s.out().find("BGI Error: Graphics not initialized"), std::string::npos) << s.out();
}

}  // namespace
