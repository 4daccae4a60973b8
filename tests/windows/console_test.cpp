// The game and the console under Wine. zapnik.exe is a program of the GUI subsystem: started
// as Explorer starts it, it opens its window and no console window (not even for a moment:
// every window mapped on the X server meanwhile is looked at). Started from cmd, zapnik.exe
// writes in cmd's console, and zapnik.com, which cmd finds first for "zapnik", waits for it,
// passes on its exit status, and gives it the standard handles as they are: the console,
// or a file byte for byte.
#include <gtest/gtest.h>
// After GoogleTest, whose names X11's macros (None, Bool) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/window_session.h"
#include "tests/windows/wine_programs.h"

namespace {

using namespace wine_programs;
using file_text::slurp;

// The class (the program's name, as Wine gives it) of every window mapped on the X server
// while it watches, read at once: a console window that shows for a moment is seen too.
class MappedWindows {
public:
    MappedWindows() : display_(XOpenDisplay(x->display().c_str()))
    {
        if (display_ == nullptr) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        watcher_ = std::thread([this] { watch(); });
    }
    ~MappedWindows()
    {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool watching() const { return display_ != nullptr; }
    std::vector<std::string> classes()
    {
        const std::lock_guard lock(mutex_);
        return classes_;
    }

private:
    // A window gone before its class is read is no error of the test's.
    static int ignore(Display*, XErrorEvent*) { return 0; }

    void watch()
    {
        const auto previous = XSetErrorHandler(ignore);
        while (!stop_) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            if (XPending(display_) == 0 && poll(&p, 1, 20) <= 0) continue;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != MapNotify) continue;
                XClassHint hint{};
                std::string name = "(gone)";
                if (XGetClassHint(display_, event.xmap.window, &hint) != 0) {
                    name = hint.res_name != nullptr ? hint.res_name : "";
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                }
                const std::lock_guard lock(mutex_);
                classes_.push_back(name);
            }
        }
        XSetErrorHandler(previous);
    }

    Display* display_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> classes_;
    std::thread watcher_;
};

TEST_F(Wine, StartedAsExplorerStartsItTheGameOpensItsWindowAndNoConsole)
{
    MappedWindows mapped;
    ASSERT_TRUE(mapped.watching());
    window_session::Program p(
        dir, under_wine({{"ZAPNIK_SCALE", "1"}, {"ZAPNIK_SOUND", "off"}, {"ZAPNIK_KEYS", "0:32 30:113"}}),
        wine("zapnik_explorer_start.exe", {windows_path(windows_program("zapnik.exe")), "--no-config"}));
    // With no console to show the score in, the last screen waits for a key.
    const Window w = x->find_window("Zapnik .* press a key to close$", 20);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(x->key(w, "x"));
    EXPECT_EQ(p.wait(10), 0) << p.err();

    const std::vector<std::string> classes = mapped.classes();
    std::string seen;
    for (const std::string& name : classes) seen += " " + name;
    EXPECT_NE(std::find(classes.begin(), classes.end(), "zapnik.exe"), classes.end()) << "windows mapped:" << seen;
    EXPECT_EQ(std::find(classes.begin(), classes.end(), "conhost.exe"), classes.end())
        << "a console window opened; windows mapped:" << seen;
}

// The lines a console shows for text written to it: each without its line end and trailing
// blanks, the bell unseen.
std::vector<std::string> console_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else if (c != '\r' && c != '\a') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(Wine, FromCmdTheGameWritesInItsConsoleAndTheLauncherWaitsAndPassesItsStatusAndHandles)
{
    const std::vector<std::string> play{"--no-config", "--clock=virtual", "--time=7", "--keys=0:32 1000:113"};
    const auto refused = program_run::run(dir, native({"--bogus"}), {});
    const auto played = program_run::run(dir, native(play), {});
    ASSERT_EQ(refused.status, 2);
    ASSERT_EQ(played.status, 0) << played.err;

    // zapnik.exe named itself, started as Windows starts it from cmd (with no standard
    // handles: Wine would give it cmd's); then "zapnik" (zapnik.com, found first), to the
    // console and to files; then what the console shows.
    const std::string bin = windows_path(windows_program(""));
    const std::string options = "--no-config --clock=virtual --time=7 \"--keys=0:32 1000:113\"";
    std::ofstream(dir / "run.cmd") << "@echo off\r\n"
                                   << "set PATH=" << bin << ";%PATH%\r\n"
                                   << "zapnik_console_start zapnik.exe --bogus\r\n"
                                   << "echo exe status %errorlevel%\r\n"
                                   << "zapnik --bogus\r\n"
                                   << "echo com status %errorlevel%\r\n"
                                   << "zapnik " << options << "\r\n"
                                   << "echo play status %errorlevel%\r\n"
                                   << "zapnik --display=headless " << options << " >out.txt 2>err.txt\r\n"
                                   << "echo redirected status %errorlevel%\r\n"
                                   << "zapnik_console_screen screen.txt\r\n";
    const auto run = program_run::run(dir, {"wineconsole", "cmd", "/c", "run.cmd"},
                                      under_wine({{"ZAPNIK_DISPLAY", "window"}, {"ZAPNIK_SOUND", "off"}}));
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> expected = console_lines(refused.err);
    expected.push_back("exe status 2");
    for (const std::string& line : console_lines(refused.err)) expected.push_back(line);
    expected.push_back("com status 2");
    // A console is a terminal: the text after graphics starts on a line of its own there,
    // where a file or pipe (the native run's, and out.txt below) gets the program's bytes.
    std::string on_console = played.out;
    const std::size_t score = on_console.find("You fried");
    ASSERT_NE(score, std::string::npos) << played.out;
    on_console.insert(score, "\r\n");
    for (const std::string& line : console_lines(on_console)) expected.push_back(line);
    expected.push_back("play status 0");
    expected.push_back("redirected status 0");
    std::vector<std::string> shown = console_lines(slurp(dir / "screen.txt"));
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    EXPECT_EQ(joined(shown), joined(expected));

    EXPECT_TRUE(slurp(dir / "out.txt") == played.out)
        << "the file given as standard output: " << slurp(dir / "out.txt");
    EXPECT_EQ(slurp(dir / "err.txt"), played.err);
}

}  // namespace
