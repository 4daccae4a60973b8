/*
 * Shows the picture on SDL's Wayland surface through two shared-memory buffers of its own,
 * redrawing only what changed. start() binds the globals; ready() then says when a frame can go
 * out, and paint() brings a free buffer up to date, attaches it and asks for a frame callback.
 * Each buffer remembers what was drawn only into the other, so the two can take turns. The
 * painter's events have their own queue, dispatched by its methods, while SDL's stay on SDL's.
 * prepare_wait() and end_wait() form a pair around the caller's wait, as before_sdl_pump() and
 * after_sdl_pump() do around SDL's pump.
 */
#include "pc/backends/sdl/wayland_painter.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace pc {
namespace {

constexpr PixelFormat kXrgb{16, 8, 0, 0};  // WL_SHM_FORMAT_XRGB8888, which every compositor has
// wl_surface.damage_buffer came with this version of the surface.
constexpr uint32_t kDamageBufferVersion = 4;

class ShmPainter final : public WaylandPainter {
public:
    ShmPainter(wl_display* display, wl_surface* surface) : display_(display), surface_(surface)
    {
        queue_ = wl_display_create_queue(display_);
        // Never dispatched: events that land here call no handler. before_sdl_pump() uses that.
        unread_ = wl_display_create_queue(display_);
        // Wrappers put what the painter's requests make (the registry, frame callbacks) on
        // its own queue; SDL's proxies stay on SDL's.
        display_wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_wrapper_), queue_);
        surface_wrapper_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_wrapper_), queue_);
        // Made through the wrapper, so the registry and whatever is bound from it inherit the
        // painter's queue.
        registry_ = wl_display_get_registry(display_wrapper_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
    }

    ~ShmPainter() override
    {
        // Objects on the painter's queue go before the queue itself, and the scale and viewport
        // objects before their managers. SDL's display and surface are left alone.
        for (Buffer& b : buffers_) free_buffer(b);
        if (frame_ != nullptr) wl_callback_destroy(frame_);
        if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
        if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
        if (fractional_manager_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_manager_);
        if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(surface_wrapper_);
        wl_proxy_wrapper_destroy(display_wrapper_);
        // Destroy requests are only buffered by the library; this sends them.
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
        // What SDL left there goes to no queue: its events are dropped.
        wl_event_queue_destroy(unread_);
    }

    // Takes the globals, and what wl_shm says of its formats.
    bool start(std::string& error)
    {
        // Two round trips are needed: the first brings the globals, and global() binds wl_shm
        // during it; the second brings the formats that wl_shm announces in reply. After one
        // alone, xrgb_ could still be false.
        if (wl_display_roundtrip_queue(display_, queue_) < 0 || wl_display_roundtrip_queue(display_, queue_) < 0)
            return error = "the compositor does not answer", false;
        if (shm_ == nullptr) return error = "the compositor has no wl_shm", false;
        if (!xrgb_) return error = "the compositor's wl_shm has no XRGB8888", false;
        // Either is of use only with the other: one tells the scale, the other fits the larger
        // picture to the window. Later code takes a non-null viewport_ to mean that both are
        // there.
        if (viewporter_ != nullptr && fractional_manager_ != nullptr) {
            viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
            fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager_, surface_);
            wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
        }
        return true;
    }

    PixelFormat format() const override { return kXrgb; }

    PictureSize picture_for(int window_w, int window_h, int whole_scale) override
    {
        dispatch_pending();
        window_w_ = window_w;
        window_h_ = window_h;
        // With a viewport the buffer scale stays 1 and the preferred scale sets the size. Until
        // the compositor names one, preferred_120ths_ is 0 and the picture is as large as the
        // window.
        whole_scale_ = viewport_ != nullptr ? 1 : std::max(1, whole_scale);
        return picture_size(window_w, window_h, whole_scale_, viewport_ != nullptr ? preferred_120ths_ : 0);
    }

    bool ready() override
    {
        dispatch_pending();
        // A callback still out means the compositor has not yet asked for another frame after the
        // last one.
        if (frame_ != nullptr) return false;
        return std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.busy; });
    }

    bool take_redraw() override
    {
        dispatch_pending();
        // Reading the request clears it, so the caller has to act on a true answer.
        return std::exchange(redraw_, false);
    }

    void paint(const std::vector<Rect>& rects, int picture_w, int picture_h,
               const std::function<void(const Target&, const Rect&)>& draw) override
    {
        if (picture_w <= 0 || picture_h <= 0 || !connection_error().empty()) return;
        dispatch_pending();
        const Rect whole{0, 0, picture_w, picture_h};
        // The two buffers are made and freed together, so the first one's size stands for both.
        if (buffers_[0].w != picture_w || buffers_[0].h != picture_h) {
            for (Buffer& b : buffers_) free_buffer(b);
            for (Buffer& b : buffers_)
                if (!make_buffer(b, picture_w, picture_h)) {
                    // A lone buffer of the right size would pass the size test next time with its
                    // partner missing; with both freed, the next paint() tries again.
                    for (Buffer& f : buffers_) free_buffer(f);
                    redraw_ = true;  // all of it, once there is room for it
                    return;
                }
        }
        // Only what lies inside the picture is drawn and reported as damage. If nothing is left,
        // there is no commit and no frame callback.
        drawn_.clear();
        for (const Rect& r : rects)
            if (const Rect in = intersection(r, whole); !in.empty()) drawn_.push_back(in);
        if (drawn_.empty()) return;
        // The free buffer that is least behind: the one last shown, where the compositor has
        // let go of it already.
        Buffer* target = nullptr;
        // The shorter list wins, but a buffer that is wholly behind has an empty list and must not
        // win by it: with buffer 0 wholly behind and buffer 1 three rectangles behind, buffer 1 is
        // taken.
        for (Buffer& b : buffers_)
            if (!b.busy && (target == nullptr || b.behind.size() < target->behind.size() || target->whole_behind))
                if (target == nullptr || !b.whole_behind) target = &b;
        if (target == nullptr) {  // the compositor holds both: this frame waits, and is drawn whole
            redraw_ = true;
            return;
        }
        Buffer& b = *target;
        // The stride is kept in bytes, and the target counts in pixels of four bytes.
        const Target pixels{static_cast<uint32_t*>(b.data), b.stride / 4, picture_w, picture_h, kXrgb};
        // What the other buffer got since this one was last written, then what is new.
        if (b.whole_behind) {
            draw(pixels, whole);
        } else {
            // If buffer A got r1 and it is now B's turn with r2, B draws r1 and r2, and A is left
            // only r2 behind.
            for (const Rect& r : b.behind) draw(pixels, r);
            for (const Rect& r : drawn_) draw(pixels, r);
        }
        b.behind.clear();
        b.whole_behind = false;
        // A buffer already wholly behind needs no list, since it will be drawn in full anyway.
        for (Buffer& other : buffers_)
            if (&other != &b && !other.whole_behind) {
                other.behind.insert(other.behind.end(), drawn_.begin(), drawn_.end());
                // Past a few dozen rectangles, all of it is as cheap to bring up to date.
                if (other.behind.size() > 64) other.whole_behind = true, other.behind.clear();
            }

        wl_surface_attach(surface_, b.buffer, 0, 0);
        // The newer request takes buffer pixels, as drawn_ has them. The older one counts in
        // surface units, which differ under scaling, so there the whole surface is reported.
        const bool by_buffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= kDamageBufferVersion;
        if (by_buffer)
            for (const Rect& r : drawn_) wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
        else if (!drawn_.empty()) wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
        if (viewport_ != nullptr) {
            // The destination is in window units and stays in force across commits, so it is sent
            // only when the window's size changes.
            if (viewport_w_ != window_w_ || viewport_h_ != window_h_) {
                wp_viewport_set_destination(viewport_, window_w_, window_h_);
                viewport_w_ = window_w_;
                viewport_h_ = window_h_;
            }
        } else {
            wl_surface_set_buffer_scale(surface_, whole_scale_);
        }
        // Asked for before the commit, because it belongs to the commit that follows. The wrapper
        // puts the callback on the painter's queue, where dispatch_pending() finds it.
        frame_ = wl_surface_frame(surface_wrapper_);
        wl_callback_add_listener(frame_, &kFrameListener, this);
        wl_surface_commit(surface_);
        // From here the compositor may read the memory, so the buffer is not written again until
        // its release event clears this.
        b.busy = true;
        wl_display_flush(display_);
    }

    int fd() const override { return wl_display_get_fd(display_); }

    // SDL asks for its next frame callback while handling the last one. With its surface moved to
    // unread_ during the pump, the new callback is made there, its done event is never handled,
    // and SDL stops asking. It is tried only after the painter's own first frame has been shown,
    // and ends once SDL's event is caught or eight frames have passed.
    void before_sdl_pump() override
    {
        // SDL's done event came with the painter's: taken now, what it asks for is lost.
        parked_ = frames_shown_ > 0 && frames_shown_ <= kFramesToQuietSdl && !sdl_quiet();
        if (parked_) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), unread_);
    }

    void after_sdl_pump() override
    {
        if (!parked_) return;
        // Null means the display's default queue, where SDL expects the events of what it makes
        // from the surface.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), nullptr);
        parked_ = false;
    }

    bool frame_out() const override { return frame_ != nullptr; }

    // False means that events are already waiting, or that the connection failed, so the caller
    // must not sleep. True leaves a read announced, which end_wait() has to finish or cancel,
    // because other threads that read the display wait for it.
    bool prepare_wait() override
    {
        // SDL's queue: events there are for SDL_PumpEvents, which reads nothing more first.
        if (wl_display_prepare_read(display_) != 0) return false;
        // The first prepare was only a test for events on SDL's queue; the read to be waited for
        // is announced on the painter's queue.
        wl_display_cancel_read(display_);
        // A read cannot be announced while the queue holds events, so they are handled until it is
        // empty.
        while (wl_display_prepare_read_queue(display_, queue_) != 0)
            if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
        // Requests still buffered must go out before the wait, or the compositor would have
        // nothing to answer.
        wl_display_flush(display_);
        return true;
    }

    void end_wait(bool readable) override
    {
        // Reading sorts events into all the queues, but only the painter's is dispatched below;
        // SDL's wait for its pump.
        if (readable) wl_display_read_events(display_);
        else wl_display_cancel_read(display_);
        dispatch_pending();
    }

    std::string connection_error() const override
    {
        // An error on a Wayland display is final, so once this is not empty paint() draws nothing
        // more.
        const int error = wl_display_get_error(display_);
        return error == 0 ? std::string() : std::strerror(error);
    }

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        void* data = nullptr;
        std::size_t bytes = 0;
        int w = 0, h = 0, stride = 0;
        bool busy = false;         // attached, and not yet let go of by the compositor
        std::vector<Rect> behind;  // drawn into the other buffer since this one was written
        bool whole_behind = true;  // never written, or too far behind: all of it
    };

    void dispatch_pending() { wl_display_dispatch_queue_pending(display_, queue_); }

    // Whether SDL's callback has been caught: its done event is in the queue nobody reads.
    bool sdl_quiet()
    {
        // The answer is kept once it is true, since the event caught in unread_ stays there.
        if (sdl_quiet_) return true;
        // Announcing a read fails when the queue already holds events, which shows without
        // dispatching that one has landed there.
        if (wl_display_prepare_read_queue(display_, unread_) != 0) return sdl_quiet_ = true;
        wl_display_cancel_read(display_);
        return false;
    }

    bool make_buffer(Buffer& b, int w, int h)
    {
        // XRGB8888 takes four bytes a pixel: a 640 by 400 picture has a stride of 2560 and needs
        // 1,024,000 bytes.
        const int stride = w * 4;
        const std::size_t bytes = static_cast<std::size_t>(stride) * h;
        const int fd = memfd_create("zapnik-picture", MFD_CLOEXEC);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            close(fd);
            return false;
        }
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);  // the buffer keeps what it needs of it
        // The mapping and the copy of the descriptor that the Wayland library sends keep the
        // memory alive.
        close(fd);
        // The listener keeps the address of b, so Buffer objects must stay where they are in
        // buffers_; only their contents are replaced.
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        b.data = data;
        b.bytes = bytes;
        b.w = w;
        b.h = h;
        b.stride = stride;
        b.busy = false;
        b.behind.clear();
        b.whole_behind = true;
        return true;
    }

    // A buffer the compositor still holds goes too: the one that replaces it is attached
    // before the compositor shows anything again.
    static void free_buffer(Buffer& b)
    {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        if (b.data != nullptr) munmap(b.data, b.bytes);
        // Back to size 0 and wholly behind, so the next size test fails and a new buffer starts
        // with a full drawing.
        b = Buffer{};
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<ShmPainter*>(data);
        const std::string_view what = interface;
        if (what == wl_shm_interface.name && self->shm_ == nullptr) {
            // Bound at version 1, and only the first global of each kind is taken.
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            // Added at once, so that the format events, which come with the next round trip, find
            // a listener.
            wl_shm_add_listener(self->shm_, &kShmListener, self);
        } else if (what == wp_viewporter_interface.name && self->viewporter_ == nullptr) {
            self->viewporter_ =
                static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
        } else if (what == wp_fractional_scale_manager_v1_interface.name && self->fractional_manager_ == nullptr) {
            self->fractional_manager_ = static_cast<wp_fractional_scale_manager_v1*>(
                wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
        }
        (void)version;
    }

    static const wl_registry_listener kRegistryListener;
    static const wl_shm_listener kShmListener;
    static const wl_buffer_listener kBufferListener;
    static const wl_callback_listener kFrameListener;
    static const wp_fractional_scale_v1_listener kFractionalListener;

    wl_display* display_;
    wl_surface* surface_;
    wl_event_queue* queue_ = nullptr;
    wl_display* display_wrapper_ = nullptr;
    wl_surface* surface_wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    bool xrgb_ = false;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    int preferred_120ths_ = 0;  // 0: not said yet
    // The size last sent to the viewport, as against the window's size below, which picture_for()
    // records for the next paint().
    int viewport_w_ = 0, viewport_h_ = 0;
    int window_w_ = 0, window_h_ = 0, whole_scale_ = 1;
    wl_callback* frame_ = nullptr;  // asked for with the last frame, not yet come
    // SDL's frame callback is caught within the first few frames, or there is none.
    static constexpr int kFramesToQuietSdl = 8;
    wl_event_queue* unread_ = nullptr;
    int frames_shown_ = 0;  // frame callbacks come
    bool parked_ = false;   // SDL's surface makes its objects on unread_ now
    bool sdl_quiet_ = false;
    bool redraw_ = false;
    std::array<Buffer, 2> buffers_;
    std::vector<Rect> drawn_;
};

const wl_registry_listener ShmPainter::kRegistryListener = {
    .global = global,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};
const wl_shm_listener ShmPainter::kShmListener = {
    .format =
        [](void* data, wl_shm*, uint32_t format) {
            if (format == WL_SHM_FORMAT_XRGB8888) static_cast<ShmPainter*>(data)->xrgb_ = true;
        },
};
const wl_buffer_listener ShmPainter::kBufferListener = {
    .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};
const wl_callback_listener ShmPainter::kFrameListener = {
    .done =
        [](void* data, wl_callback* callback, uint32_t) {
            auto* self = static_cast<ShmPainter*>(data);
            wl_callback_destroy(callback);
            // paint() does not check for a callback still out, so an older one can arrive after a
            // newer was asked for; only the latest clears the field.
            if (self->frame_ == callback) self->frame_ = nullptr;
            ++self->frames_shown_;
        },
};
const wp_fractional_scale_v1_listener ShmPainter::kFractionalListener = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
            auto* self = static_cast<ShmPainter*>(data);
            // Only a changed scale asks for a redraw, since the picture's size depends on it.
            if (static_cast<int>(scale) == self->preferred_120ths_) return;
            self->preferred_120ths_ = static_cast<int>(scale);
            self->redraw_ = true;
        },
};

}  // namespace

PictureSize picture_size(int window_w, int window_h, int whole_scale, int preferred_120ths)
{
    // The scale comes in 120ths: 180 means 1.5, so a 640 by 400 window gets a 960 by 600 picture.
    // Sizes are rounded to the nearest pixel: 641 at 150 is 801.25, which gives 801.
    if (preferred_120ths > 0) {
        const auto scaled = [&](int v) {
            return static_cast<int>(std::lround(static_cast<double>(v) * preferred_120ths / 120.0));
        };
        return PictureSize{scaled(window_w), scaled(window_h)};
    }
    // A scale of 0 or less counts as 1, so the picture never becomes smaller than the window here.
    const int s = std::max(1, whole_scale);
    return PictureSize{window_w * s, window_h * s};
}

std::unique_ptr<WaylandPainter> WaylandPainter::open(wl_display* display, wl_surface* surface, std::string& error)
{
    if (display == nullptr || surface == nullptr) {
        error = "no Wayland surface";
        return nullptr;
    }
    auto painter = std::make_unique<ShmPainter>(display, surface);
    // On failure the painter's destructor releases the queues, the wrappers and whatever globals
    // were bound, and error already holds the reason.
    if (!painter->start(error)) return nullptr;
    return painter;
}

}  // namespace pc
