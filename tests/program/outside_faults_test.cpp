// The program when the world around it fails: the X display lost during play (the server
// killed, the program's connection killed, its window destroyed by another client), and
// memory running short. Play ends as when the window is closed, or the program ends with one
// line; the terminal is put back and the outputs are whole; no signal ends it.
#include <fcntl.h>
#include <linux/close_range.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "pc/formats/png/indexed_png.h"
#include "tests/support/gif_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/x_session.h"

namespace {

namespace fs = std::filesystem;
using program_run::lines_of;

class OutsideFaults : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        for (const char* name : {"znk.001", "znk.002", "znk.003"})
            fs::copy_file(fs::path(ZAPNIK_DATA) / name, dir / name);
    }
};

// The program started in dir on a terminal of its own (standard input and output), its
// standard error into stderr.txt.
class OnTerminal {
public:
    OnTerminal(const fs::path& dir, const std::map<std::string, std::string>& settings,
               const std::vector<std::string>& args)
    {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        std::vector<std::string> env = program_run::environment(settings);
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(err, 2);
            program_run::exec_program(args, std::move(env));
        }
    }
    OnTerminal(const OnTerminal&) = delete;
    OnTerminal& operator=(const OnTerminal&) = delete;
    ~OnTerminal()
    {
        if (status_ < 0 && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    // What the terminal has shown so far.
    const std::string& shown()
    {
        char chunk[4096];
        for (ssize_t n; (n = ::read(master_, chunk, sizeof chunk)) > 0;)
            shown_.append(chunk, static_cast<std::size_t>(n));
        return shown_;
    }
    bool shows(const std::string& text, double seconds)
    {
        return xsession::wait_until([&] { return shown().find(text) != std::string::npos; }, seconds);
    }
    // The exit status (128 + the signal that ended it), -1 while still running after seconds.
    int wait(double seconds)
    {
        xsession::wait_until(
            [&] {
                shown();
                int raw = 0;
                if (status_ < 0 && waitpid(pid_, &raw, WNOHANG) == pid_)
                    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status_ >= 0;
            },
            seconds);
        shown();
        return status_;
    }
    // Whether the terminal is back in its usual mode: lines, and what is typed shown.
    bool terminal_restored() const
    {
        termios t{};
        return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }

private:
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string shown_;
};

std::string score_of(const std::string& text)
{
    std::smatch m;
    return std::regex_search(text, m, std::regex("You fried [0-9]+ nasty little bugs!")) ? m.str() : "";
}

uint32_t le32(const std::string& bytes, std::size_t at)
{
    uint32_t v = 0;
    if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(OutsideFaults, LosingTheDisplayEndsPlayAsClosingTheWindowDoes)
{
    const struct {
        const char* fault;
        const char* said;
    } cases[] = {
        {"the server killed", "zapnik: the display was lost (the connection to the X server broke); play ends"},
        {"xdotool windowkill", "zapnik: the display was lost (the connection to the X server broke); play ends"},
        {"xdotool windowclose", "zapnik: the display was lost (the window was destroyed); play ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        for (const char* name : {"run.txt", "run.wav", "run.gif", "snap.png", "trace.txt"}) fs::remove(dir / name);
        std::ofstream(dir / "run.txt") << "an earlier recording";
        // A server of its own: killing it, or its clients, leaves the other cases alone.
        xsession::XSession x;
        std::string error;
        ASSERT_TRUE(x.start(error)) << error;
        OnTerminal p(dir, {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}},
                     {"--no-config", "--time=42", "--keys=0:32", "--scale=1", "--record=run.txt", "--wav=run.wav",
                      "--gif=run.gif", "--snapshot=snap.png", "--trace=trace.txt"});
        const Window w = x.find_window("Zapnik", 10);
        ASSERT_NE(w, 0u) << program_run::slurp(dir / "stderr.txt");
        ASSERT_TRUE(xsession::wait_until(
            [&] { return program_run::slurp(dir / "trace.txt").find("kbhit") != std::string::npos; }, 10))
            << "play never started";
        usleep(1'500'000);

        const std::string fault = c.fault;
        if (fault == "the server killed") x.kill_server();
        else ASSERT_TRUE(xsession::run(fault + " " + std::to_string(w)));

        ASSERT_EQ(p.wait(15), 1) << p.shown() << program_run::slurp(dir / "stderr.txt");
        const std::string score = score_of(p.shown());
        EXPECT_NE(score, "") << "no score line: " << p.shown();
        EXPECT_TRUE(p.terminal_restored());
        EXPECT_EQ(lines_of(program_run::slurp(dir / "stderr.txt")), std::vector<std::string>{c.said});

        // Every output whole: the recording replays to the same score, the WAV's header has
        // its length, the GIF its trailer, the snapshot its picture.
        EXPECT_NE(program_run::slurp(dir / "run.txt").find("\nend "), std::string::npos)
            << program_run::slurp(dir / "run.txt");
        const auto replayed = program_run::run(dir, {"--no-config", "--replay=run.txt", "--clock=virtual"}, {});
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_EQ(score_of(replayed.out), score);
        const std::string wav = program_run::slurp(dir / "run.wav");
        EXPECT_GT(wav.size(), 44u);
        EXPECT_EQ(le32(wav, 40), wav.size() - 44);
        const std::string gif = program_run::slurp(dir / "run.gif");
        EXPECT_TRUE(!gif.empty() && gif.back() == ';');
        gif_reading::Animation animation;
        EXPECT_TRUE(gif_reading::read((dir / "run.gif").string(), animation, error)) << error;
        pc::PngImage snapshot;
        ASSERT_TRUE(pc::read_png((dir / "snap.png").string(), snapshot, error)) << error;
        EXPECT_EQ(snapshot.width, 640);
        EXPECT_EQ(snapshot.height, 480);
    }
}

// The program run in dir under a limit of resource (RLIMIT_AS, as prlimit --as sets it), with
// standard input on a terminal where nothing is typed (so that the window's last screen
// does not wait for a key) and no other descriptor open.
program_run::Result run_limited(const fs::path& dir, int resource, uint64_t limit, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& settings)
{
    std::vector<std::string> env = program_run::environment(settings);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(slave, 0);
        dup2(out, 1);
        dup2(err, 2);
        close_range(3, ~0u, 0);
        const rlimit most{limit, limit};
        if (setrlimit(resource, &most) != 0) _exit(123);
        program_run::exec_program(args, std::move(env));
    }
    program_run::Result r;
    r.status = program_run::wait_for(pid, 60000);
    ::close(master);
    ::close(slave);
    r.out = program_run::slurp(dir / ".stdout");
    r.err = program_run::slurp(dir / ".stderr");
    return r;
}

TEST_F(OutsideFaults, ShortOfMemoryTheProgramEndsInOneLineNeverBySignal)
{
    if (std::getenv("ZAPNIK_SANITIZED") != nullptr)
        GTEST_SKIP() << "under the sanitizers the program reserves terabytes of address space: no limit of "
                        "memory can be set for it";
    // The least memory the program starts in at all (its libraries loaded) depends on this
    // machine's libraries: it is measured, and the limits are set above it.
    constexpr uint64_t kKiB = 1 << 10;
    uint64_t floor_kib = 0;
    for (uint64_t kib = 8192; kib <= 256 * 1024 && floor_kib == 0; kib += 256)
        if (run_limited(dir, RLIMIT_AS, kib * kKiB, {"--version"}, {}).status == 0) floor_kib = kib;
    ASSERT_NE(floor_kib, 0u) << "the program does not start in 256 MiB";
    std::cout << "the program starts in " << floor_kib << " KiB of address space\n";

    xsession::XSession x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    const std::map<std::string, std::vector<std::string>> outputs = {
        {"wav", {"--wav=run.wav"}},
        {"gif", {"--gif=run.gif"}},
        {"snapshot", {"--snapshot=snap.png"}},
        {"all", {"--wav=run.wav", "--gif=run.gif", "--snapshot=snap.png", "--record=run.txt", "--trace=trace.txt"}},
        {"window", {"--display=window", "--scale=1", "--wav=run.wav", "--gif=run.gif"}},
    };
    std::map<std::string, int> ends;  // how often each way of ending came
    // Within 4 MiB above the least the program starts in, every way of ending comes: in
    // steps of 64 KiB, as a table of a quarter of a megabyte on the stack, say, fails in a
    // band that narrow. The window's runs, slower, come in larger steps.
    std::vector<uint64_t> fine_kib, coarse_kib{0, 256, 512, 1024, 1536, 2048, 3072, 4096, 8192};
    for (uint64_t kib = 0; kib <= 4096; kib += 64) fine_kib.push_back(kib);
    fine_kib.push_back(8192);
    for (const auto& [name, args] : outputs) {
        for (const uint64_t extra_kib : name == "window" ? coarse_kib : fine_kib) {
            std::vector<std::string> all{"--no-config", "--time=42",
                                         name == "window" ? "--keys=0:32 30:113" : "--keys=0:32 120:113"};
            all.insert(all.end(), args.begin(), args.end());
            std::map<std::string, std::string> settings{{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}};
            if (name != "window") settings.emplace("ZAPNIK_CLOCK", "virtual");
            settings.emplace("ZAPNIK_DISPLAY", name == "window" ? "window" : "headless");
            const auto r = run_limited(dir, RLIMIT_AS, (floor_kib + extra_kib) * kKiB, all, settings);
            const std::string what = name + " at " + std::to_string(floor_kib + extra_kib) + " KiB";
            // A sound device that cannot start is said and the run goes on silent.
            auto said = lines_of(r.err);
            std::erase_if(said,
                          [](const std::string& line) { return line.rfind("zapnik: no audio device (", 0) == 0; });
            const bool one_line_of_memory = said.size() == 1 && (said[0].find("memory") != std::string::npos ||
                                                                 said[0].find("Memory") != std::string::npos);
            std::string end;
            if (r.status == 0 && !score_of(r.out).empty() && said.empty()) end = "played";
            else if (r.status == 1 && said == std::vector<std::string>{"zapnik: out of memory: the program ends"})
                end = "out of memory";
            else if (r.status == 1 && !score_of(r.out).empty() && one_line_of_memory)
                end = "played, an output short of memory";
            else if (r.status == 1 && r.out.find("Not enough memory for ZNK.00") != std::string::npos)
                end = "no memory for a picture";
            else if (r.status == 255 && said.size() == 1 && said[0].rfind("zapnik: no window: ", 0) == 0)
                end = "no window";
            EXPECT_NE(end, "") << what << ": status " << r.status << "\n" << r.out << r.err;
            ++ends[end];
        }
    }
    for (const auto& [end, n] : ends) std::cout << n << " runs " << (end.empty() ? "ended otherwise" : end) << "\n";
    EXPECT_GT(ends["played"], 0) << "no limit was high enough to play";
}

TEST_F(OutsideFaults, OutOfDescriptorsTheReasonIsSaid)
{
    // Too few descriptors for an output, a data file or the window: each run plays, or says
    // that there are too many open files.
    if (std::getenv("ZAPNIK_SANITIZED") != nullptr)
        GTEST_SKIP() << "under the sanitizers every check of a dynamic type opens a pipe of its own: short of "
                        "descriptors those checks fail, and report faults that are not there";
    xsession::XSession x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    const std::vector<std::string> headless{"--display=headless", "--clock=virtual", "--trace=trace.txt"},
        window{"--display=window", "--scale=1"};
    int played = 0, said = 0;
    for (const uint64_t most : {4, 5, 6, 7, 8}) {
        for (const auto* args : {&headless, &window}) {
            std::vector<std::string> all{"--no-config", "--keys=0:32 30:113"};
            all.insert(all.end(), args->begin(), args->end());
            const auto r =
                run_limited(dir, RLIMIT_NOFILE, most, all, {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}});
            const std::string what = all.back() + " with " + std::to_string(most) + " descriptors";
            if (r.status == 0 && !score_of(r.out).empty()) {
                ++played;
                continue;
            }
            ++said;
            EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << what << ": status " << r.status << "\n"
                                                                            << r.out << r.err;
        }
    }
    EXPECT_GT(played, 0);
    EXPECT_GT(said, 0) << "no run was short of descriptors: a weak test";
}

}  // namespace
