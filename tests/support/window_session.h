// The built program in windows of a private X server, for one test: the server, a folder
// with the data files, and the program started there and watched while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/x_session.h"

namespace window_session {

// Starts the program in dir with the given settings and arguments, standard input from
// /dev/null, stdout and stderr to stdout.txt and stderr.txt there; gives its pid. It gets
// the test's DISPLAY unless the settings name one; a setting given as "" is left unset.
inline pid_t start(const std::filesystem::path& dir, std::map<std::string, std::string> settings,
                   const std::vector<std::string>& args)
{
    if (const char* display = getenv("DISPLAY")) settings.emplace("DISPLAY", display);
    std::erase_if(settings, [](const auto& setting) { return setting.second.empty(); });
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        program_run::exec_program(args, program_run::environment(settings));
    }
    return pid;
}

// The program, started so and watched; killed if still running at the end.
class Program {
public:
    Program(const std::filesystem::path& dir, std::map<std::string, std::string> settings,
            const std::vector<std::string>& args = {})
        : dir_(dir), pid_(start(dir, std::move(settings), args))
    {
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    std::string out() const { return file_text::slurp(dir_ / "stdout.txt"); }
    std::string err() const { return file_text::slurp(dir_ / "stderr.txt"); }
    std::string trace() const { return file_text::slurp(dir_ / "trace.txt"); }
    bool out_has(const std::string& text, double seconds = 10) const
    {
        return xsession::wait_until([&] { return out().find(text) != std::string::npos; }, seconds);
    }
    bool trace_has(const std::string& text, double seconds = 10) const
    {
        return xsession::wait_until([&] { return trace().find(text) != std::string::npos; }, seconds);
    }
    bool err_has(const std::string& text, double seconds = 10) const
    {
        return xsession::wait_until([&] { return err().find(text) != std::string::npos; }, seconds);
    }

    bool running()
    {
        if (status_ >= 0) return false;
        if (waitpid(pid_, &raw_status_, WNOHANG) != pid_) return true;
        status_ = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : 128 + WTERMSIG(raw_status_);
        return false;
    }
    // The exit status (128 + the signal when a signal ended it), or -1 when it is still
    // running after the time.
    int wait(double seconds)
    {
        xsession::wait_until([this] { return !running(); }, seconds);
        return status_;
    }
    // How it ended, as waitpid gave it, once wait has seen the end.
    int raw_status() const { return raw_status_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int status_ = -1;
    int raw_status_ = 0;
};

// A test with its own X server (it sets DISPLAY) and its own folder, dir, holding the data
// files.
class WindowSession : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        std::string error;
        ASSERT_TRUE(x.start(error)) << error;
        for (const char* name : {"znk.001", "znk.002", "znk.003"})
            std::filesystem::copy_file(std::filesystem::path(ZAPNIK_DATA) / name, dir / name);
    }

    // The program in dir with no sound device. As standard input is not a terminal, a
    // window stays up at the end until a key.
    Program quiet_program(const std::vector<std::string>& args, std::map<std::string, std::string> settings = {})
    {
        settings.emplace("SDL_AUDIODRIVER", "dummy");
        return Program(dir, std::move(settings), args);
    }

    // Finds the program's window and waits for the title in it; w is the window.
    ::testing::AssertionResult title_in_window(Program& p, Window& w)
    {
        w = x.find_window("Zapnik", 10);
        if (w == 0) return ::testing::AssertionFailure() << "no window: " << p.err();
        if (!p.out_has("exit!")) return ::testing::AssertionFailure() << "no title: " << p.out();
        return ::testing::AssertionSuccess();
    }

    xsession::XSession x;
};

}  // namespace window_session
