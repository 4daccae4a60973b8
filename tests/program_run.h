// Runs the built program as a user would: in a folder, with arguments, settings and input.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace program_run {

// A forked child enters dir, builds its argument and environment lists and becomes ZAPNIK_BINARY,
// while the parent waits and gathers the output and status into a Result. run passes output
// through two files in dir, which it removes afterwards, so runs sharing a folder must not
// overlap. run_in_terminal reads the terminal instead, where both output streams arrive mixed, so
// its err stays empty. The child exits with 120 if it cannot enter dir and 121 if execve fails.
enum class Input { dev_null, closed, file };

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the program in dir with only PATH, the given settings and a headless display.
inline Result run(const std::filesystem::path& dir, const std::vector<std::string>& args,
                  std::map<std::string, std::string> settings, Input input = Input::dev_null,
                  const std::string& input_file = "", int signal_after_ms = 0, int signal = SIGTERM)
{
    // emplace keeps an existing key, so a caller's own ZAPNIK_DISPLAY wins.
    settings.emplace("ZAPNIK_DISPLAY", "headless");
    const auto out_path = dir / ".stdout", err_path = dir / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        ::close(out);
        ::close(err);
        // Input is handled after the output files are open: with descriptor 0 closed earlier, open
        // would hand out 0 for one of them.
        if (input == Input::closed) {
            ::close(0);
        } else {
            const int in = ::open(input == Input::file ? input_file.c_str() : "/dev/null", O_RDONLY);
            dup2(in, 0);
            ::close(in);
        }
        std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
        for (const auto& [k, v] : settings) env_text.push_back(k + "=" + v);
        std::vector<char*> env, argv{const_cast<char*>(ZAPNIK_BINARY)};
        // These pointers reach into env_text, so it must be complete first; growing it later could
        // move the strings.
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execve(ZAPNIK_BINARY, argv.data(), env.data());
        _exit(121);
    }
    if (signal_after_ms > 0) {
        // The pause counts from the fork, so it includes the program's start-up.
        usleep(static_cast<useconds_t>(signal_after_ms) * 1000);
        kill(pid, signal);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    Result r;
    // A program ended by SIGTERM (15) gives 143, as a shell reports it.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return r;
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
        std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
        for (const auto& [k, v] : settings) env_text.push_back(k + "=" + v);
        std::vector<char*> env, argv{const_cast<char*>(ZAPNIK_BINARY), nullptr};
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        execve(ZAPNIK_BINARY, argv.data(), env.data());
        _exit(121);
    }
    for (const auto& t : typing) {
        // Each pause follows the previous write, so pauses of 100 and 200 type at about 100 and
        // 300 ms.
        usleep(static_cast<useconds_t>(t.after_ms) * 1000);
        if (::write(master, t.bytes.data(), t.bytes.size()) != static_cast<ssize_t>(t.bytes.size())) break;
    }
    Result r;
    char chunk[512];
    // Reading comes before waitpid, since a program that fills the terminal's buffer would block
    // and never exit. The loop ends when read gives 0 or an error, which Linux reports once the
    // program's side is closed.
    for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;) r.out.append(chunk, static_cast<std::size_t>(n));
    int raw = 0;
    waitpid(pid, &raw, 0);
    ::close(master);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return r;
}

// Empty lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b", and empty
// text gives no lines.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace program_run
