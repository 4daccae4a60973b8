// Runs the built program as a user would: in a folder, with arguments, settings and input.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"

namespace program_run {

enum class Input { dev_null, closed, file };

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

using file_text::slurp;

// How the program is started besides its arguments and settings.
struct Launch {
    Input input = Input::dev_null;
    std::string input_file;   // for Input::file
    int signal_after_ms = 0;  // when above 0, signal is sent that long after the start
    int signal = SIGTERM;
    std::vector<int> more_signals;  // sent after signal, one after the other
    int more_signals_apart_ms = 0;  // this long apart (a signal sent again soon may be taken once)
    bool stdout_closed = false;     // started with descriptor 1 closed
    uid_t user = 0;                 // when not 0, the program runs as this user (and its group)
    int give_up_after_ms = 60000;   // a program still running then is killed: status 128 + 9
    // When above 0, no file the program writes grows past this many bytes, as on a disk that
    // fills: a write past it fails (EFBIG; the limit's signal ignored, as a full disk sends none).
    long file_size_limit = 0;
};

// The environment of a run: PATH, the settings, and the sanitizers' options when they are set.
inline std::vector<std::string> environment(const std::map<std::string, std::string>& settings)
{
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const auto& [k, v] : settings) env.push_back(k + "=" + v);
    return env;
}

// In a child after fork: replaces it with the program, given these arguments and exactly
// this environment; exits 121 when that fails.
[[noreturn]] inline void exec_program(const std::vector<std::string>& args, std::vector<std::string> env_text)
{
    std::vector<char*> env, argv{const_cast<char*>(ZAPNIK_BINARY)};
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execve(ZAPNIK_BINARY, argv.data(), env.data());
    _exit(121);
}

// Waits for pid to end, killing it when it runs past give_up_after_ms; gives its status.
inline int wait_for(pid_t pid, int give_up_after_ms)
{
    int raw = 0;
    for (int waited_ms = 0; waitpid(pid, &raw, WNOHANG) == 0; waited_ms += 5) {
        if (waited_ms >= give_up_after_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        usleep(5000);
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Starts the program in dir with only PATH, the given settings and a headless display.
inline Result run(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  std::map<std::string, std::string> settings, const Launch& how)
{
    settings.emplace("ZAPNIK_DISPLAY", "headless");
    const auto out_path = dir / ".stdout", err_path = dir / ".stderr";
    std::vector<std::string> env_text = environment(settings);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        ::close(out);
        ::close(err);
        if (how.stdout_closed) ::close(1);
        if (how.input == Input::closed) {
            ::close(0);
        } else {
            const int in = ::open(how.input == Input::file ? how.input_file.c_str() : "/dev/null", O_RDONLY);
            dup2(in, 0);
            ::close(in);
        }
        if (how.user != 0 && (setgroups(0, nullptr) != 0 || setgid(how.user) != 0 || setuid(how.user) != 0)) _exit(122);
        if (how.file_size_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
        }
        exec_program(args, std::move(env_text));
    }
    if (how.signal_after_ms > 0) {
        usleep(static_cast<useconds_t>(how.signal_after_ms) * 1000);
        kill(pid, how.signal);
        for (const int sig : how.more_signals) {
            if (how.more_signals_apart_ms > 0) usleep(static_cast<useconds_t>(how.more_signals_apart_ms) * 1000);
            kill(pid, sig);
        }
    }
    Result r;
    r.status = wait_for(pid, how.give_up_after_ms);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return r;
}

inline Result run(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  std::map<std::string, std::string> settings, Input input = Input::dev_null,
                  const std::string& input_file = "", int signal_after_ms = 0, int signal = SIGTERM)
{
    Launch how;
    how.input = input;
    how.input_file = input_file;
    how.signal_after_ms = signal_after_ms;
    how.signal = signal;
    return run(dir, args, std::move(settings), how);
}

// Bytes typed at the terminal, after a pause in milliseconds.
struct Typed {
    int after_ms;
    std::string bytes;
};

// Starts the program in dir on a terminal of its own (UTF-8), types into it, and gives
// what the terminal got.
inline Result run_in_terminal(const std::filesystem::path& dir, std::map<std::string, std::string> settings,
                              const std::vector<Typed>& typing = {})
{
    settings.emplace("ZAPNIK_DISPLAY", "headless");
    settings.emplace("LANG", "C.UTF-8");
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        exec_program({}, environment(settings));
    }
    for (const auto& t : typing) {
        usleep(static_cast<useconds_t>(t.after_ms) * 1000);
        if (::write(master, t.bytes.data(), t.bytes.size()) != static_cast<ssize_t>(t.bytes.size())) break;
    }
    Result r;
    char chunk[512];
    for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;) r.out.append(chunk, static_cast<std::size_t>(n));
    int raw = 0;
    waitpid(pid, &raw, 0);
    ::close(master);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return r;
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace program_run
