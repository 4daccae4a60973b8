// The window's picture put straight into the compositor's shared-memory buffers on the
// Wayland surface that SDL made, as x11_painter does on X11. SDL's own way on Wayland (its
// window surface) draws through OpenGL and sends the whole window every frame, which costs
// a core's worth without a GPU; SDL itself never attaches a buffer to a window it draws
// nothing on, so the surface is this painter's. Two buffers the size of the picture take
// turns; one is written again only once the compositor has let go of it (wl_buffer.release),
// and then only where it is behind; only the changed rectangles are damaged. The picture is
// drawn at the output's real pixels: the surface's buffer scale for whole scales (SDL sets
// the same one from the outputs the surface is on, where the window asked it for its
// pixels), or a viewport at the compositor's preferred fractional scale where it offers one.
// The painter's events come on a queue of its own on SDL's connection, so the window's one
// wait a frame is on that connection's descriptor and the frame's deadline.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/backends/sdl/wayland_probe.h"
#include "pc/render/presenter.h"
#include "util/rect.h"

struct wl_display;
struct wl_surface;

namespace pc {

struct PictureSize {
    int w = 0, h = 0;
    bool operator==(const PictureSize&) const = default;
};

// The picture's size in real pixels for a window of window_w x window_h in the desktop's
// units: at the fractional scale preferred_120ths / 120 where there is one (rounded half
// away from zero, as the fractional-scale protocol has it), else at the whole scale.
PictureSize picture_size(int window_w, int window_h, int whole_scale, int preferred_120ths);

class WaylandPainter {
public:
    // Whether SDL is to keep the surface's whole scale (the window is made with
    // SDL_WINDOW_ALLOW_HIGHDPI): not where the painter scales through a viewport, whose
    // buffers are at scale 1.
    static bool sdl_scales(const WaylandDesktop& desktop) { return !(desktop.viewporter && desktop.fractional_scale); }

    // A painter for SDL's surface on SDL's display; null, with the reason in error, when it
    // cannot draw there (no XRGB8888 shared memory, say), and the window is drawn through SDL.
    static std::unique_ptr<WaylandPainter> open(wl_display* display, wl_surface* surface, std::string& error);
    virtual ~WaylandPainter() = default;

    virtual PixelFormat format() const = 0;
    // The size to draw the picture at, for a window of window_w x window_h in the desktop's
    // units whose pixels SDL counts whole_scale times as many each way.
    virtual PictureSize picture_for(int window_w, int window_h, int whole_scale) = 0;
    // Whether a frame can go to the compositor now: it has shown the last one (its frame
    // callback came) and a buffer is free. Not while the window is hidden, whose frames the
    // compositor never asks for.
    virtual bool ready() = 0;
    // Something the window shows must be drawn whole again: the scale changed, or a buffer
    // was lost. Cleared by asking.
    virtual bool take_redraw() = 0;
    // Puts rects, in that order, into a picture_w x picture_h picture (picture_for's size):
    // draw(target, rect) draws rect into target, which holds the whole picture. Nothing is
    // sent when rects is empty; without ready() it waits for a buffer.
    virtual void paint(const std::vector<Rect>& rects, int picture_w, int picture_h,
                       const std::function<void(const Target&, const Rect&)>& draw) = 0;

    // The wait. Before it: what came for the painter is taken, what it sent goes out, and the
    // connection is made ready to be read; false when events for SDL wait in its queue
    // already (pump SDL instead of waiting; nothing to end then). After it, end_wait with
    // whether poll found fd() readable, and nothing else read from the connection between.
    virtual int fd() const = 0;
    virtual bool prepare_wait() = 0;
    virtual void end_wait(bool readable) = 0;
    // Around each pump of SDL's events. SDL 2.26 keeps a frame callback of its own on the
    // surface, requested again from its own done event, which damages all of the surface
    // every frame: the compositor would compose the whole window each frame, and the changed
    // rectangles would be for nothing. While SDL takes the done event that came with one of
    // the painter's frames, the surface's new objects go to a queue of the painter's that is
    // never read, so the callback SDL asks for then never comes back to it.
    virtual void before_sdl_pump() = 0;
    virtual void after_sdl_pump() = 0;
    // A frame is with the compositor, which has not yet said it was shown.
    virtual bool frame_out() const = 0;
    // Empty while the connection works; else what broke it.
    virtual std::string connection_error() const = 0;
};

}  // namespace pc
