// A private Wayland compositor for one test: weston, on its X11 back end inside a private
// Xvfb (its pixman renderer, so no GPU), which gives it a seat whose keyboard is the X
// server's: xdotool keys sent to weston's window reach its Wayland clients, and screenshots
// of that window are what weston shows, in real pixels. Or weston's headless back end,
// which has no seat at all. Its socket, runtime folder and weston.ini are in a folder of
// the test's; WAYLAND_DISPLAY and XDG_RUNTIME_DIR are set for the programs the test starts.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/harness/x_session.h"

namespace xsession {

class WestonSession {
public:
    enum class Backend { x11, headless };

    // Starts weston with its log and weston.ini in folder (made if missing) at output scale scale, its output
    // width x height in the desktop's units; error says why when it cannot.
    bool start(std::string& error, const std::filesystem::path& folder, int scale = 1, Backend backend = Backend::x11,
               int width = 1024, int height = 768)
    {
        log_ = folder / "weston.log";
        backend_ = backend;
        std::filesystem::create_directories(folder);
        // A socket's path has room for 107 bytes: the runtime folder is a short one of its own
        // (made 0700, as libwayland wants it).
        char runtime[] = "/tmp/zapnik-wl-XXXXXX";
        if (mkdtemp(runtime) == nullptr) return error = "cannot make a runtime folder", false;
        runtime_ = runtime;
        const auto ini = folder / "weston.ini";
        std::ofstream(ini) << "[core]\nidle-time=0\nrequire-input=false\n[shell]\npanel-position=none\n"
                           << "[input-method]\npath=\n[output]\nname=screen0\nscale=" << scale << "\n";
        if (backend == Backend::x11) {
            const std::string screen =
                std::to_string(width * scale + 64) + "x" + std::to_string(height * scale + 64) + "x24";
            if (!x_.start(error, screen.c_str())) return false;
        }
        socket_ = "wayland-zapnik-" + std::to_string(getpid());
        const std::string log = log_.string();
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            const int null = ::open("/dev/null", O_RDONLY);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            const std::string w = "--width=" + std::to_string(width), h = "--height=" + std::to_string(height);
            const std::string config = "--config=" + ini.string(), sock = "--socket=" + socket_;
            const char* back = backend == Backend::x11 ? "--backend=x11-backend.so" : "--backend=headless-backend.so";
            execlp("weston", "weston", back, "--use-pixman", w.c_str(), h.c_str(), config.c_str(), sock.c_str(),
                   xwayland_ ? "--xwayland" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto socket_path = runtime_ / socket_;
        if (!wait_until([&] { return std::filesystem::exists(socket_path) || !alive(); }, 15) || !alive()) {
            std::string text;
            std::ifstream in(log);
            std::getline(in, text, '\0');
            error = "weston did not start (is the weston package installed?): " +
                    text.substr(text.size() > 600 ? text.size() - 600 : 0);
            return false;
        }
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        if (backend == Backend::headless) unsetenv("DISPLAY");
        // Xvfb's pointer starts in the middle of its screen, inside weston's window, where
        // weston would draw it over whatever window is there: it goes to the corner below
        // and right of weston's output, outside it.
        if (backend == Backend::x11) {
            ::Display* dpy = x_.connection();
            const Window root = DefaultRootWindow(dpy);
            XWarpPointer(dpy, None, root, 0, 0, 0, 0, width * scale + 60, height * scale + 60);
            XSync(dpy, False);
        }
        return true;
    }

    ~WestonSession()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unsetenv("WAYLAND_DISPLAY");
        std::error_code ignored;
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
    }

    // Before start: weston is to run Xwayland too, for X11 clients.
    void with_xwayland() { xwayland_ = true; }
    // Xwayland's display (":1"), once weston has started it; empty after seconds.
    std::string xwayland_display(double seconds = 10)
    {
        std::string display;
        wait_until(
            [&] {
                std::ifstream in(log_);
                std::string text;
                std::getline(in, text, '\0');
                const auto at = text.find("xserver listening on display ");
                if (at == std::string::npos) return false;
                display = text.substr(at + 29, text.find_first_of(" \n", at + 29) - at - 29);
                return true;
            },
            seconds);
        return display;
    }

    const std::string& socket() const { return socket_; }
    const std::filesystem::path& runtime() const { return runtime_; }
    pid_t pid() const { return pid_; }
    // The X server weston shows its output in (x11 back end only).
    XSession& x() { return x_; }

    // Weston's own window on the X server, where its output is shown.
    Window output_window(double seconds = 10)
    {
        Window found = 0;
        wait_until(
            [&] {
                ::Display* dpy = x_.connection();
                Window root = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count) == 0) return false;
                for (unsigned i = 0; i < count && found == 0; ++i) {
                    XClassHint hint{};
                    if (XGetClassHint(dpy, children[i], &hint) == 0) continue;
                    if (hint.res_class != nullptr && std::string(hint.res_class) == "Weston Compositor")
                        found = children[i];
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                }
                if (children != nullptr) XFree(children);
                return found != 0;
            },
            seconds);
        return found;
    }

    // What weston shows, in its output's real pixels.
    Image screenshot() { return x_.screenshot(output_window()); }

    // Keys through XTEST into weston's window, which hands them to the Wayland client with
    // the keyboard focus (the window it mapped last).
    bool key(const std::string& keys) { return x_.key(output_window(), keys); }

private:
    // A weston that ended is collected, and its pid forgotten: the number may be another
    // process's by the time the session ends.
    bool alive()
    {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }

    Backend backend_ = Backend::x11;
    bool xwayland_ = false;
    std::filesystem::path log_;
    XSession x_;
    pid_t pid_ = -1;
    std::filesystem::path runtime_;
    std::string socket_;
};

}  // namespace xsession
