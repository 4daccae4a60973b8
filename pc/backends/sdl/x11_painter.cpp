#include "pc/backends/sdl/x11_painter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace pc {
namespace {

// Each of the two images holds this much: a whole 1280 x 960 window (so that a new screen
// is one put), a fifth of a 4K one, instead of all of the window.
constexpr std::size_t kImageBytes = std::size_t{6} << 20;
constexpr int kLeastRows = 64;

// Set while a shared-memory segment is attached: a server that cannot reach it (one on
// another machine) answers with an error, which by default ends the process.
bool attach_failed = false;
int note_attach_error(::Display*, XErrorEvent*)
{
    attach_failed = true;
    return 0;
}

int shift_of(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    return shift;
}

class XPainter final : public X11Painter {
public:
    XPainter(::Display* dpy, Window window, Visual* visual, int depth)
        : dpy_(dpy), window_(window), visual_(visual), depth_(depth)
    {
        format_ = PixelFormat{shift_of(visual->red_mask), shift_of(visual->green_mask), shift_of(visual->blue_mask),
                              depth == 32 ? 0xFF000000u : 0u};
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(dpy_, window_, GCGraphicsExposures, &values);
        // A broken connection (the server gone) is noted by the program's own handler of
        // Xlib's, and then this one goes quiet as SDL's does, instead of ending the process.
        XSetIOErrorExitHandler(
            dpy_, [](::Display*, void*) {}, nullptr);
        shared_ = XShmQueryExtension(dpy_) != 0;
        completion_ = XShmGetEventBase(dpy_) + ShmCompletion;
    }

    ~XPainter() override
    {
        free_images();
        XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }

    PixelFormat format() const override { return format_; }

    void paint(const std::vector<Rect>& rects, int window_w, int window_h,
               const std::function<void(const Target&, const Rect&)>& draw) override
    {
        if (window_w <= 0 || window_h <= 0) return;
        if (width_ < window_w || width_ > 2 * window_w) make_images(window_w);
        if (images_[0].image == nullptr) return;
        // The image not used by the frame before has had a frame's time to be taken.
        current_ ^= 1;
        make_free(images_[current_]);
        for (Rect r : rects) {
            r = intersection(r, Rect{0, 0, window_w, window_h});
            for (int y = r.y; y < r.y + r.h;) {
                const Rect band{r.x, y, r.w, std::min(rows_, r.y + r.h - y)};
                if (images_[current_].used + band.h > rows_) {
                    send(images_[current_]);
                    current_ ^= 1;
                    make_free(images_[current_]);
                }
                Image& im = images_[current_];
                const int pitch = im.image->bytes_per_line / 4;
                auto* pixels =
                    reinterpret_cast<uint32_t*>(im.image->data) + static_cast<std::ptrdiff_t>(im.used) * pitch;
                draw(Target{pixels, pitch, window_w, window_h, format_, band.x, band.y}, band);
                im.puts.push_back(Put{im.used, band});
                im.used += band.h;
                y += band.h;
            }
        }
        send(images_[current_]);
        XFlush(dpy_);
    }

private:
    struct Put {
        int from_row;
        Rect to;
    };
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo shm{};
        bool busy = false;  // sent; the server has not said yet that it took it
        int used = 0;       // rows drawn for the puts gathered
        std::vector<Put> puts;
    };

    // The gathered puts go to the server, the last asking to be told when it is done: the
    // server takes requests in order, so then the whole image is free again.
    void send(Image& im)
    {
        // Even a frame's few rectangles: copied through the connection they would cost the
        // kernel more than the server's word back does.
        const bool shared = im.shm.shmaddr != nullptr;
        for (std::size_t i = 0; i < im.puts.size(); ++i) {
            const Put& p = im.puts[i];
            if (shared)
                XShmPutImage(dpy_, window_, gc_, im.image, 0, p.from_row, p.to.x, p.to.y, static_cast<unsigned>(p.to.w),
                             static_cast<unsigned>(p.to.h), i + 1 == im.puts.size() ? True : False);
            else
                XPutImage(dpy_, window_, gc_, im.image, 0, p.from_row, p.to.x, p.to.y, static_cast<unsigned>(p.to.w),
                          static_cast<unsigned>(p.to.h));
        }
        im.busy = shared && !im.puts.empty();
        im.puts.clear();
        im.used = 0;
    }

    // Waits, if it must, until the server has taken what was sent from im. The word has
    // nearly always come already, and is only read here: it wakes nobody. When it has not,
    // a round trip makes sure the server is done with the image: a put that failed (the
    // window gone) sends no word at all.
    void make_free(Image& im)
    {
        if (!im.busy) return;
        XEventsQueued(dpy_, QueuedAfterReading);
        XEvent e;
        while (XCheckTypedEvent(dpy_, completion_, &e)) taken(e);
        if (!im.busy) return;
        XSync(dpy_, False);
        while (XCheckTypedEvent(dpy_, completion_, &e)) taken(e);
        im.busy = false;
    }

    void taken(const XEvent& e)
    {
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
        for (Image& im : images_)
            if (im.shm.shmseg == done.shmseg) im.busy = false;
    }

    void make_images(int width)
    {
        free_images();
        rows_ = std::max<int>(kLeastRows, static_cast<int>(kImageBytes / (static_cast<std::size_t>(width) * 4)));
        width_ = width;
        for (Image& im : images_)
            if (!(shared_ && make_shared(im)) && !make_plain(im)) {
                free_images();
                return;
            }
    }

    bool make_shared(Image& im)
    {
        im.image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &im.shm,
                                   static_cast<unsigned>(width_), static_cast<unsigned>(rows_));
        if (im.image == nullptr) return shared_ = false;
        im.shm.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(im.image->bytes_per_line) * rows_, IPC_CREAT | 0600);
        void* at = im.shm.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(im.shm.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            if (im.shm.shmid >= 0) shmctl(im.shm.shmid, IPC_RMID, nullptr);
            XDestroyImage(im.image);
            im.image = nullptr;
            return shared_ = false;
        }
        im.shm.shmaddr = im.image->data = static_cast<char*>(at);
        im.shm.readOnly = False;
        attach_failed = false;
        const auto earlier = XSetErrorHandler(note_attach_error);
        XShmAttach(dpy_, &im.shm);
        XSync(dpy_, False);
        XSetErrorHandler(earlier);
        shmctl(im.shm.shmid, IPC_RMID, nullptr);  // freed once both sides let go of it
        if (!attach_failed) return true;
        shmdt(im.shm.shmaddr);
        im.image->data = nullptr;
        XDestroyImage(im.image);
        im.image = nullptr;
        im.shm = XShmSegmentInfo{};
        return shared_ = false;
    }

    bool make_plain(Image& im)
    {
        const std::size_t bytes = static_cast<std::size_t>(width_) * rows_ * 4;
        char* data = static_cast<char*>(std::malloc(bytes));
        if (data == nullptr) return false;
        im.image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                                static_cast<unsigned>(width_), static_cast<unsigned>(rows_), 32, width_ * 4);
        if (im.image == nullptr) std::free(data);
        return im.image != nullptr;
    }

    void free_images()
    {
        for (Image& im : images_) make_free(im);
        bool detached = false;
        for (Image& im : images_) {
            if (im.image == nullptr) continue;
            if (im.shm.shmaddr != nullptr) {
                XShmDetach(dpy_, &im.shm);
                detached = true;
            }
        }
        if (detached) XSync(dpy_, False);
        for (Image& im : images_) {
            if (im.image == nullptr) continue;
            if (im.shm.shmaddr != nullptr) {
                shmdt(im.shm.shmaddr);
                im.image->data = nullptr;
            }
            XDestroyImage(im.image);
            im = Image{};
        }
        width_ = 0;
    }

    ::Display* dpy_;
    Window window_;
    Visual* visual_;
    int depth_;
    GC gc_;
    PixelFormat format_{};
    bool shared_ = false;
    int completion_ = 0;
    std::array<Image, 2> images_;
    int current_ = 0;
    int width_ = 0;
    int rows_ = 0;
};

}  // namespace

std::unique_ptr<X11Painter> X11Painter::open(const char* display_name, unsigned long window)
{
    ::Display* dpy = XOpenDisplay(display_name);
    if (dpy == nullptr) return nullptr;
    XWindowAttributes a{};
    // SDL makes its windows DirectColor where it can (for gamma ramps), with the colour map
    // left as it is: its pixels are written as a TrueColor visual's.
    const bool true_colour = XGetWindowAttributes(dpy, window, &a) && a.visual != nullptr &&
                             (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) &&
                             (a.depth == 24 || a.depth == 32) && a.visual->red_mask == 0xFF0000 &&
                             a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
    if (!true_colour) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    return std::make_unique<XPainter>(dpy, window, a.visual, a.depth);
}

}  // namespace pc
