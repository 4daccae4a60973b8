// The window's picture drawn with Xlib into the X window that SDL made or was handed, on a
// connection of its own. SDL's own way (its window surface) keeps an image the size of the
// window (33 MB on a 4K root) and waits for the X server after every frame, a second
// wake-up a frame; here each changed rectangle goes through a small shared-memory image and
// is sent without waiting, so the frame's deadline is the program's only wake-up, and what
// the X server says back waits on this connection until the image is needed again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pc/render/presenter.h"
#include "util/rect.h"

namespace pc {

class X11Painter {
public:
    // A painter for window on the display named display_name; null when it cannot draw
    // there (no 24-bit true-colour visual, say), and the window is drawn through SDL.
    static std::unique_ptr<X11Painter> open(const char* display_name, unsigned long window);
    virtual ~X11Painter() = default;

    virtual PixelFormat format() const = 0;
    // Puts rects, in that order, into a window_w x window_h window: draw(target, band)
    // draws band, a band of whole rows of one of them, into target, which holds just that
    // band. A rectangle that fits in the painter's image (64 rows of the window at least)
    // is drawn as one band.
    virtual void paint(const std::vector<Rect>& rects, int window_w, int window_h,
                       const std::function<void(const Target&, const Rect&)>& draw) = 0;
};

}  // namespace pc
