// What a window costs the machine, counted where counting is exact: the program wakes once
// a frame (or at a delay's end), not again to wait for the X server; and the screensaver on
// a 4K root needs no image the size of the root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/window_session.h"
#include "tools/harness/x_session.h"

namespace {

using window_session::Program;

// A line of /proc/PID/status (or of a thread's, task TID), as a number: "VmHWM", say.
long status_field(pid_t pid, const std::string& field, pid_t tid = 0)
{
    const std::string path = "/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : "") + "/status";
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WindowCost : public window_session::WindowSession {};

TEST_F(WindowCost, DuringPlayTheProgramWakesOnceAFrame)
{
    Program p = quiet_program({}, {{"ZAPNIK_SCALE", "2"},
                                   {"ZAPNIK_TIME", "4"},
                                   {"ZAPNIK_KEYS", "0:32"},
                                   {"ZAPNIK_TRACE", "trace.txt"},
                                   {"ZAPNIK_SOUND", "off"}});
    ASSERT_TRUE(p.trace_has("kbhit = 0")) << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The program's own thread: each time it slept (a voluntary switch), something woke it.
    const std::string before = p.trace();
    const long slept_before = status_field(p.pid(), "voluntary_ctxt_switches", p.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long slept = status_field(p.pid(), "voluntary_ctxt_switches", p.pid()) - slept_before;
    const std::string after = p.trace();
    const std::size_t frames = count_of(after, "kbhit") - count_of(before, "kbhit");
    const std::size_t delays = count_of(after, "delay") - count_of(before, "delay");
    ASSERT_GT(frames, 60u) << "play at 60 frames a second";
    EXPECT_LE(slept, static_cast<long>(frames + delays + 10)) << frames << " frames, " << delays << " delays";
}

class RootCost : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        std::string error;
        ASSERT_TRUE(x.start(error, "3840x2160x24")) << error;
        for (const char* name : {"znk.001", "znk.002", "znk.003"})
            std::filesystem::copy_file(std::filesystem::path(ZAPNIK_DATA) / name, dir / name);
    }
    xsession::XSession x;
};

TEST_F(RootCost, TheScreensaverOnA4KRootTakesLessThan30MB)
{
    Program s(dir, {{"ZAPNIK_TRACE", "trace.txt"}, {"SDL_AUDIODRIVER", "dummy"}}, {"--screensaver", "-root"});
    ASSERT_TRUE(s.trace_has("kbhit = 0")) << s.err();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // a frame drawn whole, and play
    ASSERT_TRUE(s.running()) << s.err();
    const long peak_kb = status_field(s.pid(), "VmHWM");
    EXPECT_GT(peak_kb, 0);
    // The sanitizers' own memory is counted too, and is no part of the program's.
    if (std::getenv("ZAPNIK_SANITIZED") == nullptr) {
        EXPECT_LT(peak_kb, 30 * 1024) << "peak memory in kB";
    }
    // Drawn at that size: lit in the middle of the 2880-wide area, black in the bars.
    ::Display* dpy = XOpenDisplay(x.display().c_str());
    ASSERT_NE(dpy, nullptr);
    const Window root = DefaultRootWindow(dpy);
    XCloseDisplay(dpy);
    const xsession::Image img = x.screenshot(root);
    ASSERT_EQ(img.width, 3840);
    long lit = 0, bar_lit = 0;
    for (int y = 0; y < img.height; y += 7)
        for (int px = 0; px < img.width; px += 7) {
            const uint8_t* c = img.at(px, y);
            const bool on = c[0] || c[1] || c[2];
            (px < 480 || px >= 3360 ? bar_lit : lit) += on;
        }
    EXPECT_GT(lit, 10000);
    EXPECT_EQ(bar_lit, 0);
}

}  // namespace
