// A private PulseAudio server for one test or measurement: its own folder and socket, one
// null sink ("measure", 48 kHz), no modules but those, anyone on the socket allowed; and
// parec recording that sink's monitor (what the server plays), with when each piece came.
// Runs as root too. Needs the pulseaudio and pulseaudio-utils packages.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pulse_server {

using Steady = std::chrono::steady_clock;

// Whether command (run by the shell) succeeds, its output thrown away.
inline bool succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class PulseServer {
public:
    PulseServer() = default;
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    ~PulseServer()
    {
        stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Starts a server whose files live in a folder of its own (a short name: the socket's
    // path has a limit) and waits until it answers; started again, it has the same address.
    bool start(std::string& error)
    {
        if (dir_.empty()) {
            char name[] = "/tmp/zapnik-pulse-XXXXXX";
            if (mkdtemp(name) == nullptr) return error = "mkdtemp failed", false;
            dir_ = name;
        }
        const auto home = dir_ / "home", run = dir_ / "run";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(run);
        chmod(run.c_str(), 0700);
        socket_ = run / "native";
        const std::string log = (dir_ / "server.log").string();
        pid_ = fork();
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            setenv("PULSE_RUNTIME_PATH", (run / "pulse").c_str(), 1);
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            const int null = ::open("/dev/null", O_RDWR);
            const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(null, 1);
            dup2(log_fd, 2);
            const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string();
            execlp("pulseaudio", "pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--log-target=stderr", "-L", "module-null-sink sink_name=measure rate=48000", "-L", protocol.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto give_up = Steady::now() + std::chrono::seconds(10);
        while (Steady::now() < give_up) {
            if (succeeds("pactl -s " + address() + " info")) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return error = "pulseaudio ended at start (is the pulseaudio package installed? see " + log + ")",
                       false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return error = "pulseaudio did not answer within 10 s", false;
    }

    // What PULSE_SERVER names it by.
    std::string address() const { return "unix:" + socket_.string(); }
    pid_t pid() const { return pid_; }

    // The server dies at once, as when it crashes or is killed.
    void kill_now()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    void stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // The streams playing now, as pactl lists them (one line each).
    std::string streams() const
    {
        std::string out;
        FILE* p = popen(("pactl -s " + address() + " list short sink-inputs 2>/dev/null").c_str(), "r");
        if (p == nullptr) return "?";
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        pclose(p);
        return out;
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
};

// What a server plays, as its null sink's monitor gives it: 16-bit mono at 48 kHz, and
// for each piece that came (a few ms of sound each), how many samples there were by then and
// when it came.
class MonitorRecording {
public:
    MonitorRecording() = default;
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    ~MonitorRecording() { stop(); }

    // Starts parec and waits until the samples flow (parec takes about a second to start).
    bool start(const std::string& server, std::string& error)
    {
        int fds[2];
        if (pipe(fds) != 0) return error = "pipe failed", false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            execlp("parec", "parec", "-s", server.c_str(), "-d", "measure.monitor", "--raw", "--format=s16le",
                   "--rate=48000", "--channels=1", "--latency-msec=2", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] { read_all(); });
        const auto give_up = Steady::now() + std::chrono::seconds(10);
        while (Steady::now() < give_up) {
            if (!samples().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return error = "parec gave nothing within 10 s (is pulseaudio-utils installed?)", false;
    }

    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    std::vector<int16_t> samples() const
    {
        const std::lock_guard lock(mutex_);
        return samples_;
    }

    // When the piece holding sample i came (the latest time known when it has not yet).
    Steady::time_point came(std::size_t i) const
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [count, when] : pieces_)
            if (count > i) return when;
        return pieces_.empty() ? Steady::time_point{} : pieces_.back().second;
    }

private:
    void read_all()
    {
        char buf[4096];
        std::string carry;
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            const auto now = Steady::now();
            carry.append(buf, static_cast<std::size_t>(n));
            const std::lock_guard lock(mutex_);
            const std::size_t whole = carry.size() / 2;
            const std::size_t at = samples_.size();
            samples_.resize(at + whole);
            std::memcpy(samples_.data() + at, carry.data(), whole * 2);
            carry.erase(0, whole * 2);
            pieces_.emplace_back(samples_.size(), now);
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<std::size_t, Steady::time_point>> pieces_;
};

}  // namespace pulse_server
