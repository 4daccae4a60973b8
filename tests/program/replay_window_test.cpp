// A run recorded in a real window, driven by real X key events on a private X server, then
// replayed: unseen on the virtual clock, and in real time in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/file_text.h"
#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using xsession::wait_until;

using file_text::slurp;

long lines_starting(const std::string& text, const std::string& start)
{
    long n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.rfind(start, 0) == 0;
    return n;
}

class WindowReplay : public window_session::WindowSession {};

TEST_F(WindowReplay, ARunTypedInTheWindowReplaysTheSameHeadlessAndInTheWindow)
{
    std::string trace_path = (dir / "t1.txt").string();
    {
        auto p = quiet_program({"6"}, {{"ZAPNIK_SCALE", "1"},
                                       {"ZAPNIK_FPS", "100"},
                                       {"ZAPNIK_SOUND", "off"},
                                       {"ZAPNIK_RECORD", "run.txt"},
                                       {"ZAPNIK_TRACE", trace_path}});
        Window w = 0;
        ASSERT_TRUE(title_in_window(p, w));
        ASSERT_TRUE(x.key(w, "space"));
        ASSERT_TRUE(wait_until([&] { return lines_starting(slurp(trace_path), "kbhit") >= 60; }, 10));
        ASSERT_TRUE(x.key(w, "q"));
        ASSERT_TRUE(p.out_has("nasty little bugs!")) << p.out();
        ASSERT_TRUE(x.key(w, "Return"));  // the last screen waits for a key
        ASSERT_EQ(p.wait(10), 0) << p.err();
    }
    const std::string first_out = slurp(dir / "stdout.txt");
    const std::string first_trace = slurp(trace_path);
    const std::string recorded = slurp(dir / "run.txt");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(recorded, m,
                          std::regex("\nargument 6\nkeys 0:32\nkeys (\\d+):113\n(picture [^\n]*\n){3}score [^\n]*\n"
                                     "end (\\d+) key\n")))
        << recorded;
    EXPECT_EQ(m[1], m[3]);  // the Return after play never reached a poll, so it is not there
    EXPECT_EQ(std::stol(m[1]), lines_starting(first_trace, "kbhit"));

    // Unseen on the virtual clock: DISPLAY is set, yet no window opens (one would wait for a
    // key at the end, as standard input is not a terminal), and it runs unpaced.
    {
        auto p = quiet_program({"--replay=run.txt", "--clock=virtual", "--trace=t2.txt"});
        ASSERT_EQ(p.wait(20), 0) << p.err();
        EXPECT_EQ(p.err(), "");
        EXPECT_EQ(p.out(), first_out);
        EXPECT_TRUE(slurp(dir / "t2.txt") == first_trace) << "the headless replay's trace differs";
    }

    // In real time in a window, recorded again: keys typed during play are shut out (at 40
    // frames a second play lasts 1.5 s); the one after play closes the last screen, and so
    // does closing the window, which does not make a key's end a window's.
    for (const bool close : {false, true}) {
        auto p = quiet_program(
            {"--replay=run.txt", "--trace=t3.txt", "--record=again.txt", "--scale=1", "--fps=40", "--nosound"});
        const Window w = x.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << p.err();
        x.key(w, "x");
        ASSERT_TRUE(p.out_has("nasty little bugs!")) << p.out();
        EXPECT_EQ(p.wait(0.3), -1) << "no last screen";
        if (close) x.close_window(w);
        else ASSERT_TRUE(x.key(w, "Return"));
        ASSERT_EQ(p.wait(10), 0) << p.err();
        EXPECT_EQ(p.out(), first_out);
        EXPECT_TRUE(slurp(dir / "t3.txt") == first_trace) << "the window replay's trace differs";
        EXPECT_EQ(slurp(dir / "again.txt"), recorded) << (close ? "closed" : "key");
    }
}

}  // namespace
