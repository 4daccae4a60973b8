// Measures the game in a real window on a private X server (Xvfb), as a user meets it:
//   latency [TRIES]   a key pressed during play (an XTEST key event) until the score screen
//                     is in the window, TRIES times (20 unless told), each a fresh game;
//   cpu [SECONDS]     the share of a core the game takes during play at 60 frames a second
//                     in a 1280 x 960 window, over SECONDS (10 unless told), from /proc.
// A measuring program, not a test: it prints figures and judges nothing.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A game started in a folder holding the data files, in a 1280 x 960 window, silent, seeded.
class Game {
public:
    explicit Game(const fs::path& dir)
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setenv("ZAPNIK_SCALE", "2", 1);
            setenv("ZAPNIK_SOUND", "off", 1);
            setenv("ZAPNIK_FPS", "60", 1);
            // A seed whose ground is lit: some seeds' hills leave the ground's fill above
            // them, and the ground black.
            setenv("ZAPNIK_TIME", "4", 1);
            execl(ZAPNIK_BINARY, ZAPNIK_BINARY, "--no-config", static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    ~Game()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// A patch of the ground near the bottom of the window: lit during play, black on the text
// screens before and after it.
bool ground_lit(Display* dpy, Window w)
{
    XImage* img = XGetImage(dpy, w, 600, 880, 80, 40, AllPlanes, ZPixmap);
    if (img == nullptr) return false;
    bool lit = false;
    for (int y = 0; y < img->height && !lit; ++y)
        for (int x = 0; x < img->width && !lit; ++x) lit = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(img);
    return lit;
}

bool wait_for(const std::function<bool()>& ready, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
        if (ready()) return true;
    return false;
}

void press(Display* dpy, KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
}

// Takes the game from the title into play; 0 when that fails. Its window is found by its
// process: the window of the game before may not be gone yet.
Window start_play(pid_t game, Display* dpy)
{
    Window w = 0;
    wait_for(
        [&] {
            std::string out;
            xsession::run("xdotool search --onlyvisible --pid " + std::to_string(game) +
                              " --name '^Zapnik' 2>/dev/null",
                          &out);
            w = std::strtoul(out.c_str(), nullptr, 10);
            return w != 0;
        },
        10);
    if (w == 0) return 0;
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the title is up and waiting
    press(dpy, XK_space);
    if (!wait_for([&] { return ground_lit(dpy, w); }, 10)) return 0;
    return w;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1) + 0.5)];
}

int latency(Display* dpy, const fs::path& dir, int tries)
{
    std::mt19937 rng(42);
    std::vector<double> ms;
    for (int t = 0; t < tries; ++t) {
        Game game(dir);
        const Window w = start_play(game.pid(), dpy);
        if (w == 0) {
            std::fprintf(stderr, "try %d: play did not start\n", t + 1);
            return 1;
        }
        // Some way into play, at no particular point of a frame.
        std::this_thread::sleep_for(std::chrono::microseconds(300'000 + rng() % 500'000));
        const auto pressed = Clock::now();
        press(dpy, XK_Return);
        if (!wait_for([&] { return !ground_lit(dpy, w); }, 5)) {
            std::fprintf(stderr, "try %d: the score screen did not come\n", t + 1);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        std::printf("try %2d: %.2f ms\n", t + 1, ms.back());
        std::fflush(stdout);
    }
    std::printf("key during play -> score screen shown, %d tries: median %.2f ms, best %.2f ms, worst %.2f ms\n", tries,
                percentile(ms, 0.5), percentile(ms, 0), percentile(ms, 1));
    return 0;
}

// utime and stime of a process in seconds, from /proc/<pid>/stat.
struct CpuTimes {
    double user = 0, system = 0;
};
CpuTimes cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // the name may hold spaces
    std::string f;
    std::vector<std::string> v;
    while (fields >> f) v.push_back(f);
    if (v.size() < 13) return {};
    // Fields 14 and 15 of the file; the state (field 3) is v[0].
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {std::stod(v[11]) / tick, std::stod(v[12]) / tick};
}

// Time on a CPU in seconds from /proc/<pid>/schedstat, to the nanosecond; its threads too.
double run_seconds(pid_t pid)
{
    double total = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e9;
    }
    return total;
}

int cpu(Display* dpy, const fs::path& dir, double seconds)
{
    Game game(dir);
    if (start_play(game.pid(), dpy) == 0) {
        std::fprintf(stderr, "play did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past the start of play
    const CpuTimes c0 = cpu_seconds(game.pid());
    const double r0 = run_seconds(game.pid());
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const CpuTimes c1 = cpu_seconds(game.pid());
    const double r1 = run_seconds(game.pid());
    const double user = c1.user - c0.user, system = c1.system - c0.system;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "CPU during play at 60 fps, 1280x960 window, over %.1f s: %.2f %% of a core by /proc/PID/stat "
        "(user %.2f s, system %.2f s, in clock ticks), %.3f %% by schedstat (%.4f s)\n",
        wall, 100 * (user + system) / wall, user, system, 100 * (r1 - r0) / wall, r1 - r0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what != "latency" && what != "cpu") {
        std::fprintf(stderr, "usage: %s latency [TRIES] | cpu [SECONDS]\n", argv[0]);
        return 2;
    }
    xsession::XSession x;
    std::string error;
    if (!x.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Display* dpy = XOpenDisplay(x.display().c_str());
    int event, err, major, minor;
    if (dpy == nullptr || !XTestQueryExtension(dpy, &event, &err, &major, &minor)) {
        std::fprintf(stderr, "no XTEST on %s\n", x.display().c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zapnik-measure-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* name : {"znk.001", "znk.002", "znk.003"})
        fs::copy_file(fs::path(ZAPNIK_DATA) / name, dir / name, fs::copy_options::overwrite_existing);
    const int status = what == "latency" ? latency(dpy, dir, argc > 2 ? std::atoi(argv[2]) : 20)
                                         : cpu(dpy, dir, argc > 2 ? std::atof(argv[2]) : 10);
    XCloseDisplay(dpy);
    fs::remove_all(dir);
    return status;
}
