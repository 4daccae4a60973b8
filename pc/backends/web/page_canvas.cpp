/*
 * Keeps a pixel buffer of the size at which the page shows the canvas, lets the presenter draw
 * each frame into it, and passes the page that buffer with the rectangles that changed.
 */
#include "pc/backends/web/page_canvas.h"

#include <algorithm>

#include "pc/backends/web/page.h"

namespace pc {

bool Canvas::resize()
{
    int w = 0, h = 0;
    page_canvas_size(&w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == width_ && h == height_) return false;
    width_ = w;
    height_ = h;
    pixels_.assign(static_cast<std::size_t>(w) * h, 0);
    return true;
}

void Canvas::show(const Frame& frame, bool full)
{
    // A resize has just zeroed the buffer, so drawing only the changes would leave the rest blank.
    if (resize()) full = true;
    // Red in the lowest byte: the byte order of the canvas's RGBA pixels.
    const Target target{pixels_.data(), width_, width_, height_, PixelFormat{0, 8, 16, 0xFF000000u}};
    const std::vector<Rect>& changed = presenter_.present(frame, target, full);
    if (changed.empty()) return;
    rects_.clear();
    for (const Rect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    page_show(pixels_.data(), width_, height_, rects_.data(), static_cast<int>(changed.size()));
}

}  // namespace pc
