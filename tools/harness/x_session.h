// A private X server (Xvfb) for one test, with what a test needs of it: screenshots of a
// window, the close request a window manager sends, and xdotool for real key events.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace xsession {

// Polls until ready() or the time is up.
inline bool wait_until(const std::function<bool()>& ready, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// What a command printed, and whether it succeeded.
inline bool run(const std::string& command, std::string* out = nullptr)
{
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return false;
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) text += buf;
    const int status = pclose(p);
    if (out != nullptr) *out = text;
    return status == 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

class XSession {
public:
    // Starts Xvfb on a display number it picks itself, with one screen of that size and
    // depth; error says why when it cannot.
    bool start(std::string& error, const char* screen = "1280x1024x24")
    {
        std::string number;
        if (!spawn({"Xvfb", "-screen", "0", screen}, pid_, number))
            return error = "Xvfb did not start (is the xvfb package installed?)", false;
        return connect(":" + number, error);
    }

    // Starts an X server of screens of these sizes side by side, left to right, one X screen of
    // them all (Xinerama), as a desktop of several monitors is: Xephyr, in an Xvfb of its own
    // that holds its windows (Xvfb's own screens under Xinerama all start at 0, 0).
    struct Size {
        int width = 0, height = 0;
    };
    bool start_side_by_side(std::string& error, const std::vector<Size>& screens)
    {
        int width = 0, height = 0;
        std::vector<std::string> args{"Xephyr", "+xinerama"};
        for (const Size& screen : screens) {
            width += screen.width;
            height = std::max(height, screen.height);
            args.insert(args.end(),
                        {"-screen", std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24"});
        }
        std::string host;
        if (!spawn({"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24"}, host_pid_,
                   host))
            return error = "Xvfb did not start (is the xvfb package installed?)", false;
        setenv("DISPLAY", (":" + host).c_str(), 1);
        std::string number;
        if (!spawn(args, pid_, number))
            return error = "Xephyr did not start (is the xserver-xephyr package installed?)", false;
        return connect(":" + number, error);
    }

    ~XSession()
    {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
        for (const pid_t pid : {pid_, host_pid_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }

    const std::string& display() const { return display_name_; }

    // Kills the server, as a crash of it would end it; this session's own connection is
    // closed first, as any call of Xlib's on it afterwards would end this process.
    void kill_server()
    {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
        dpy_ = nullptr;
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // The window whose name starts with name, once it is mapped; 0 after the time is up.
    Window find_window(const std::string& name, double seconds)
    {
        Window found = 0;
        wait_until(
            [&] {
                std::string out;
                if (!run("xdotool search --onlyvisible --name '^" + name + "' 2>/dev/null", &out)) return false;
                found = std::strtoul(out.c_str(), nullptr, 10);
                return found != 0;
            },
            seconds);
        return found;
    }

    // Real key events through the XTEST extension, as a keyboard gives them.
    // delay_ms apart; 0 sends them in one burst.
    bool key(Window window, const std::string& keys, int delay_ms = 40)
    {
        run("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
        return run("xdotool key --delay " + std::to_string(delay_ms) + " " + keys);
    }

    // One key pressed and released through XTEST from this process, into the window that
    // has the focus: no program to start, so it is sent at once.
    bool key_now(KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(dpy_, keysym);
        if (code == 0) return false;
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XFlush(dpy_);
        return true;
    }

    // What the window shows now.
    Image screenshot(Window window)
    {
        Image img;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy_, window, &a)) return img;
        XImage* x = XGetImage(dpy_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (x == nullptr) return img;
        img.width = a.width;
        img.height = a.height;
        img.rgb.resize(static_cast<std::size_t>(a.width) * a.height * 3);
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask != 0 && !(mask & 1)) mask >>= 1, ++shift;
            return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        for (int y = 0; y < a.height; ++y)
            for (int px = 0; px < a.width; ++px) {
                const unsigned long v = XGetPixel(x, px, y);
                uint8_t* o = img.rgb.data() + (static_cast<std::size_t>(y) * a.width + px) * 3;
                o[0] = channel(v, x->red_mask);
                o[1] = channel(v, x->green_mask);
                o[2] = channel(v, x->blue_mask);
            }
        XDestroyImage(x);
        return img;
    }

    // A text property of window (8 bits a unit): its bytes, and the name of its type ("UTF8_STRING"); false
    // when the window has none of that name.
    bool property(Window window, const char* name, std::string& bytes, std::string& type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(dpy_, name, False);
        if (XGetWindowProperty(dpy_, window, atom, 0, 1 << 16, False, AnyPropertyType, &actual, &format, &count, &after,
                               &data) != Success ||
            actual == None) {
            if (data != nullptr) XFree(data);
            return false;
        }
        bytes.assign(reinterpret_cast<const char*>(data), count * static_cast<unsigned long>(format / 8));
        XFree(data);
        char* type_name = XGetAtomName(dpy_, actual);
        type = type_name != nullptr ? type_name : "";
        if (type_name != nullptr) XFree(type_name);
        return true;
    }

    // Where window is on the screen and how big, as X has it.
    XWindowAttributes attributes(Window window)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy_, window, &a);
        Window child = 0;
        XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, &a.x, &a.y, &child);
        return a;
    }

    Display* connection() const { return dpy_; }

    // The request a window manager sends when the user clicks the close button.
    void close_window(Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, window, False, NoEventMask, &e);
        XFlush(dpy_);
    }

private:
    // Starts an X server (argv), which says its display's number on a descriptor it is given.
    static bool spawn(const std::vector<std::string>& argv, pid_t& pid, std::string& number)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::vector<std::string> words = argv;
        words.insert(words.end(), {"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"});
        std::vector<char*> pointers;
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = ::open("/dev/null", 0);
            dup2(null, 0);
            dup2(null, 2);
            execvp(pointers[0], pointers.data());
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        return !number.empty();
    }

    bool connect(const std::string& name, std::string& error)
    {
        display_name_ = name;
        setenv("DISPLAY", display_name_.c_str(), 1);
        dpy_ = XOpenDisplay(display_name_.c_str());
        if (dpy_ == nullptr) return error = "cannot connect to the X server on " + display_name_, false;
        return true;
    }

    pid_t pid_ = -1;
    pid_t host_pid_ = -1;  // the Xvfb that holds a nested server's windows
    std::string display_name_;
    Display* dpy_ = nullptr;
};

}  // namespace xsession
