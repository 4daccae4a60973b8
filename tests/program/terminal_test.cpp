// The program on a pseudo-terminal of its own: however it ends (a key, Ctrl+C once or twice,
// a signal that stops it, a crash), the terminal's settings afterwards are the ones it was
// started with, and where a signal ends play the score line is printed first.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;

// In a child: the program in dir with env_text as its environment, or status 120 or 121.
[[noreturn]] void exec_program(const fs::path& dir, std::vector<std::string>& env_text)
{
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<char*> env, argv{const_cast<char*>(ZAPNIK_BINARY), nullptr};
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    execve(ZAPNIK_BINARY, argv.data(), env.data());
    _exit(121);
}
using testing_pictures::make_picture;

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How the run is ended: bytes typed at the terminal, or a signal sent to the program.
struct Ending {
    const char* name;
    std::string typed;  // typed when not empty
    int signal;         // sent when not 0
    int status;         // what the run ends with: exit status, or 128 + the signal
};

class Terminal : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        write_file(dir / "znk.001", make_picture(300, 220, [](int, int r) { return r < 20 ? 1 : 0; }));
        write_file(dir / "znk.002", make_picture(16, 12, [](int, int) { return 4; }));
        write_file(dir / "znk.003", make_picture(16, 12, [](int, int) { return 14; }));
    }

    // Reads what the terminal shows, for up to wait_ms, until until() holds.
    template <typename Until>
    bool read_terminal(int wait_ms, Until until)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        while (!until()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char chunk[512];
                const ssize_t n = ::read(master, chunk, sizeof chunk);
                if (n > 0) shown.append(chunk, static_cast<std::size_t>(n));
            }
        }
        return true;
    }

    bool playing() const { return program_run::slurp(dir / "trace.txt").find("kbhit = 0") != std::string::npos; }

    // Starts the program on a fresh terminal, brings it to the title or into play, ends it.
    void run(const Ending& ending, bool in_play)
    {
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios before{};
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        ASSERT_TRUE(before.c_lflag & ICANON);  // a terminal as a shell leaves it
        auto env_text = program_run::environment(
            {{"ZAPNIK_DISPLAY", "headless"}, {"LANG", "C.UTF-8"}, {"ZAPNIK_TRACE", "trace.txt"}});
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            ::close(master);
            ::close(slave);
            const rlimit no_core{0, 0};  // the crash and quit cases leave no core file
            setrlimit(RLIMIT_CORE, &no_core);
            exec_program(dir, env_text);
        }
        shown.clear();
        const bool titled =
            read_terminal(10000, [&] { return shown.find("Press any key to exit!") != std::string::npos; });
        bool started = titled;
        if (titled && in_play) {
            ASSERT_EQ(::write(master, " ", 1), 1);
            started = read_terminal(10000, [&] { return playing(); });
        }
        if (started) {
            if (!ending.typed.empty())
                EXPECT_EQ(::write(master, ending.typed.data(), ending.typed.size()),
                          static_cast<ssize_t>(ending.typed.size()));
            else kill(pid, ending.signal);
        }
        int raw = 0;
        read_terminal(20000, [&] { return waitpid(pid, &raw, WNOHANG) == pid; }) ||
            (kill(pid, SIGKILL), waitpid(pid, &raw, 0));
        read_terminal(50, [] { return false; });  // the last of the output
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        ::close(slave);
        ::close(master);
        EXPECT_TRUE(titled) << ending.name << ": " << shown;
        EXPECT_TRUE(started) << ending.name;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        settings_kept = same_settings(before, after);
    }

    int master = -1;
    std::string shown;
    int status = -1;
    bool settings_kept = false;
};

TEST_F(Terminal, EveryEndingPutsTheTerminalBackAndAStopDuringPlayPrintsTheScore)
{
    const Ending endings[] = {
        {"a key", "q", 0, 0},
        {"Ctrl+C", "\x03", 0, 128 + SIGINT},
        {"Ctrl+C twice", "\x03\x03", 0, 128 + SIGINT},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
        {"SIGQUIT", "", SIGQUIT, 128 + SIGQUIT},
        {"SIGUSR1", "", SIGUSR1, 128 + SIGUSR1},
        {"SIGALRM", "", SIGALRM, 128 + SIGALRM},
        {"SIGSEGV", "", SIGSEGV, 128 + SIGSEGV},
    };
    for (const bool in_play : {false, true}) {
        for (const Ending& e : endings) {
            // A key at the title starts play; a key in play ends it normally.
            if (!in_play && e.typed == "q") continue;
            SCOPED_TRACE(std::string(e.name) + (in_play ? " during play" : " at the title"));
            fs::remove(dir / "trace.txt");
            run(e, in_play);
            EXPECT_TRUE(settings_kept);
            EXPECT_EQ(status, e.status) << shown;
            const bool scored = shown.find("You fried ") != std::string::npos &&
                                shown.find(" nasty little bugs!\r\n\r\n\a") != std::string::npos;
            // The score comes where play ends as by a key; a crash, a second Ctrl+C and any
            // end at the title print none.
            const bool score_expected = in_play && e.signal != SIGSEGV && e.typed != "\x03\x03";
            if (score_expected) {
                EXPECT_TRUE(scored) << shown;
            }
            if (!in_play || e.signal == SIGSEGV) {
                EXPECT_FALSE(scored) << shown;
            }
        }
    }
}

// A message on standard error during play, on the terminal the title is on, starts a line
// of its own: the title's last line ends without a line end, and the score follows the
// message on the next line.
TEST_F(Terminal, AMessageDuringPlayStartsOnAFreshLine)
{
    const auto r = program_run::run_in_terminal(dir, {{"ZAPNIK_CLOCK", "virtual"},
                                                      {"ZAPNIK_KEYS", "0:32 50:113"},
                                                      {"ZAPNIK_SNAPSHOT", "/dev/full"}});
    const auto message = r.out.find("zapnik: ");
    ASSERT_NE(message, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(message - 7, 7), "exit!\r\n") << r.out;
    EXPECT_NE(r.out.find("\r\nYou fried ", message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\r\n\r\nzapnik: "), std::string::npos) << "a blank line before the message";
}

// A PC cleared its screen when graphics ended, so the score stood at the top; a terminal
// keeps the title, and the score starts on the line after its last (in any character set).
// A file gets the program's bytes as they are.
TEST_F(Terminal, TheTextAfterGraphicsStartsOnAFreshLine)
{
    for (const char* lang : {"C.UTF-8", "C"}) {
        const auto r =
            program_run::run_in_terminal(dir,
                                         {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 50:113"}, {"LANG", lang}});
        EXPECT_EQ(r.status, 0) << lang;
        EXPECT_NE(r.out.find("exit!\r\nYou fried "), std::string::npos) << lang << ": " << r.out;
    }
    const auto piped = program_run::run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 50:113"}});
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("exit!You fried "), std::string::npos) << piped.out;
}

// A shell's job control over the program: started in a process group of its own in the
// foreground of a fresh terminal, seen stopped (the shell then sets its own modes back, as
// shells do) and put in the foreground again on request (fg).
class JobShell {
public:
    // Starts the shell and, under it, the program in dir with env_text; false when it cannot.
    bool start(const fs::path& dir, std::vector<std::string> env_text)
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(events) != 0 || pipe(orders) != 0)
            return false;
        tcgetattr(slave, &shell_modes);
        shell = fork();
        if (shell == 0) run_shell(dir, env_text);
        ::close(events[1]);
        ::close(orders[0]);
        return shell > 0;
    }
    ~JobShell()
    {
        if (shell > 0) kill(shell, SIGKILL), waitpid(shell, nullptr, 0);
        for (int fd : {master, slave, events[0], orders[1]})
            if (fd >= 0) ::close(fd);
    }

    // The next thing the shell saw of the program, within wait_ms: 'c' or 'r' for a stop (the
    // terminal cooked or raw as the program left it), 'x' for its end; 0 for nothing.
    char next_event(int wait_ms)
    {
        pollfd p{events[0], POLLIN, 0};
        char event = 0;
        if (poll(&p, 1, wait_ms) <= 0 || ::read(events[0], &event, 1) != 1) return 0;
        return event;
    }
    void fg() { [[maybe_unused]] const auto n = ::write(orders[1], "f", 1); }
    bool raw() const
    {
        termios now{};
        return tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO);
    }
    bool cooked() const
    {
        termios now{};
        return tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
    }

    int master = -1, slave = -1;
    pid_t shell = -1;

private:
    [[noreturn]] void run_shell(const fs::path& dir, std::vector<std::string>& env_text)
    {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        signal(SIGTTOU, SIG_IGN);  // a shell takes its terminal back from the background
        const pid_t game = fork();
        if (game == 0) {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_DFL);
            dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
            for (int fd : {master, slave, events[0], events[1], orders[0], orders[1]}) ::close(fd);
            exec_program(dir, env_text);
        }
        setpgid(game, game);
        tcsetpgrp(slave, game);
        for (;;) {
            int raw_status = 0;
            if (waitpid(game, &raw_status, WUNTRACED) != game) _exit(1);
            if (!WIFSTOPPED(raw_status)) {
                [[maybe_unused]] const auto n = ::write(events[1], "x", 1);
                _exit(0);
            }
            termios seen{};
            tcgetattr(slave, &seen);
            const char event = (seen.c_lflag & ICANON) && (seen.c_lflag & ECHO) ? 'c' : 'r';
            tcsetpgrp(slave, getpgrp());
            tcsetattr(slave, TCSANOW, &shell_modes);
            [[maybe_unused]] const auto n = ::write(events[1], &event, 1);
            char order = 0;
            if (::read(orders[0], &order, 1) != 1) _exit(1);
            tcsetpgrp(slave, game);
            kill(-game, SIGCONT);
        }
    }

    int events[2] = {-1, -1}, orders[2] = {-1, -1};
    termios shell_modes{};
};

// Ctrl+Z gives the shell its terminal as it was before the program stops, at the title and
// in play; fg makes it raw again, so that a key reaches the game at once, unechoed.
TEST_F(Terminal, CtrlZAndFgHandTheTerminalBackAndTakeItAgain)
{
    JobShell job;
    ASSERT_TRUE(
        job.start(dir, program_run::environment(
                           {{"ZAPNIK_DISPLAY", "headless"}, {"LANG", "C.UTF-8"}, {"ZAPNIK_TRACE", "trace.txt"}})));
    master = job.master;
    ASSERT_TRUE(read_terminal(10000, [&] { return shown.find("Press any key to exit!") != std::string::npos; }))
        << shown;
    ASSERT_TRUE(job.raw());
    const auto stop_and_go_on = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(::write(master, "\x1a", 1), 1);  // Ctrl+Z
        EXPECT_EQ(job.next_event(5000), 'c') << "stopped with the terminal raw";
        EXPECT_TRUE(job.cooked());
        job.fg();
        EXPECT_TRUE(read_terminal(5000, [&] { return job.raw(); })) << "the terminal stays cooked after fg";
    };
    stop_and_go_on("at the title");
    ASSERT_EQ(::write(master, " ", 1), 1);  // no Enter: a raw terminal hands the key on at once
    ASSERT_TRUE(read_terminal(5000, [&] { return playing(); })) << "the key did not start play";
    stop_and_go_on("in play");
    ASSERT_EQ(::write(master, "q", 1), 1);
    EXPECT_TRUE(read_terminal(5000, [&] { return shown.find("nasty little bugs!") != std::string::npos; })) << shown;
    EXPECT_EQ(job.next_event(5000), 'x');
    EXPECT_EQ(shown.find('q'), std::string::npos) << "a key was echoed: " << shown;
    master = -1;
}

}  // namespace
