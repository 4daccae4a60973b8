// What one wake-up a frame costs this machine with nothing else to do: the floor under the
// game's own figure, measured beside it by bench/machine_cost.py.
//
//   zapnik_wake_floor sleep   wakes 60 times a second and sleeps again
//   zapnik_wake_floor flush   and each time fills a small rectangle of a 1280 x 960 window
//                             and flushes the X connection, waking the X server
//   zapnik_wake_floor puts    and each time puts nine 48 x 32 rectangles of a shared-memory
//                             image instead, as the window's painter does for nine bugs
//
// Runs until it is ended by a signal. The wait is the game's: ppoll to a deadline that moves
// on by a frame's time each frame (the game's also watches SDL's X connection, which stays
// quiet; the few events the X server sends here are left unread).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr int64_t kFrameNs = 1'000'000'000 / 60;
constexpr int kWindowW = 1280, kWindowH = 960;
constexpr int kBugW = 48, kBugH = 32, kBugs = 9;

int64_t now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Nine shared-memory puts a frame, the last asking to be told when it is taken; that word is
// read before the image is written again, a frame later.
class Puts {
public:
    Puts(Display* dpy, Window window, GC gc) : dpy_(dpy), window_(window), gc_(gc)
    {
        image_ = XShmCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), DefaultDepth(dpy, DefaultScreen(dpy)),
                                 ZPixmap, nullptr, &shm_, kBugW * kBugs, kBugH);
        if (image_ == nullptr) return;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * kBugH, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(dpy, &shm_);
        XSync(dpy, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        completion_ = XShmGetEventBase(dpy) + ShmCompletion;
    }
    bool ok() const { return image_ != nullptr; }

    void frame(int n)
    {
        XEvent e;
        if (busy_) {
            XEventsQueued(dpy_, QueuedAfterReading);
            while (XCheckTypedEvent(dpy_, completion_, &e)) busy_ = false;
            if (busy_) XSync(dpy_, False), busy_ = false;
        }
        std::memset(image_->data, n & 0xFF, static_cast<std::size_t>(image_->bytes_per_line) * kBugH);
        for (int b = 0; b < kBugs; ++b)
            XShmPutImage(dpy_, window_, gc_, image_, b * kBugW, 0, (b * 131 + n) % (kWindowW - kBugW),
                         (b * 97 + n) % (kWindowH - kBugH), kBugW, kBugH, b + 1 == kBugs ? True : False);
        busy_ = true;
    }

private:
    Display* dpy_;
    Window window_;
    GC gc_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    int completion_ = 0;
    bool busy_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "sleep" && mode != "flush" && mode != "puts") {
        std::fputs("usage: zapnik_wake_floor sleep | flush | puts\n", stderr);
        return 2;
    }
    Display* dpy = nullptr;
    Window window = 0;
    GC gc = nullptr;
    if (mode != "sleep") {
        dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr) {
            std::fputs("zapnik_wake_floor: cannot open the display\n", stderr);
            return 1;
        }
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, kWindowW, kWindowH, 0, 0, 0);
        XMapWindow(dpy, window);
        gc = XCreateGC(dpy, window, 0, nullptr);
        XSync(dpy, False);
    }
    std::optional<Puts> puts;
    if (mode == "puts") puts.emplace(dpy, window, gc);
    if (puts && !puts->ok()) {
        std::fputs("zapnik_wake_floor: no shared-memory image\n", stderr);
        return 1;
    }
    int64_t next = now_ns();
    for (int n = 0;; ++n) {
        next += kFrameNs;
        for (int64_t left; (left = next - now_ns()) > 0;) {
            const timespec ts{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
            ppoll(nullptr, 0, &ts, nullptr);
        }
        if (mode == "flush") {
            XSetForeground(dpy, gc, static_cast<unsigned long>(n & 1 ? 0xFFFF00 : 0x0000FF));
            XFillRectangle(dpy, window, gc, n % (kWindowW - kBugW), 100, kBugW, kBugH);
        }
        if (puts) puts->frame(n);
        if (dpy != nullptr) XFlush(dpy);
    }
}
